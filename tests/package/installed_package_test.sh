#!/usr/bin/env bash
# The Debian package checked as a packager checks it, then installed on this
# machine with apt, used from /usr/bin, and removed:
#   lintian (no error, no warning, no hardening tag), hardening-check on the
#   programs, desktop-file-validate, appstreamcli validate and man --warnings on
#   what the package carries; the icon's PNG sizes, the examples, the desktop
#   entry's types and the licence;
#   apt-get install ./build/brv_<version>_amd64.deb; the installed brv-report's
#   --version and a run on the installed example of several batches; the measurements file's type and
#   its default program as the file manager finds them; the installed brv under
#   Xvfb with a measurements file on its command line and with the installed
#   one-batch example (tests/e2e); man finds
#   the pages;
#   apt-get remove --purge brv, after which nothing of it is left in /usr.
# Needs root (or sudo) to install. Run by scripts/test after the package is
# built with scripts/package; the argument is the build directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir="$(cd "${1:-$root/build}" && pwd)"
debs=("$dir"/brv_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "installed_package_test: no single $dir/brv_*_amd64.deb" >&2; exit 1; }
deb="${debs[0]}"
version=$(dpkg-deb -f "$deb" Version)
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
fail() { echo "installed_package_test: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "-- lintian"
# Informational tags are shown; those about hardening fail too.
status=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian" || true
[ $status -eq 0 ] || fail "lintian reports errors or warnings"
! grep -q ' hardening-' "$work/lintian" || fail "lintian finds the programs' hardening incomplete"

dpkg-deb -x "$deb" "$work/root"
echo "-- hardening-check on the packaged programs"
# Every feature Debian's hardening gives: each line must say yes (Debian 12's
# dpkg-buildflags has no control-flow protection to give). Fortify needs the
# optimiser: a build without it (-O0) or with -U_FORTIFY_SOURCE links no checked
# function. brv links none either way (each of its calls has a size proven safe
# when compiled, or one no compiler can know): for brv that line may say so,
# and every file of the build must have been compiled with _FORTIFY_SOURCE and
# optimisation, which is what defeats it when missing.
/usr/bin/python3 - "$dir/compile_commands.json" <<'PYTHON' || fail "_FORTIFY_SOURCE is defeated in the build"
import json, shlex, sys
defeated = []
for entry in json.load(open(sys.argv[1])):
    fortify, level = False, "0"
    for arg in shlex.split(entry["command"]):
        if arg.startswith("-D_FORTIFY_SOURCE="):
            fortify = int(arg.split("=")[1]) >= 2
        elif arg == "-U_FORTIFY_SOURCE":
            fortify = False
        elif arg.startswith("-O"):
            level = arg[2:] or "1"
    if not fortify or level == "0":
        defeated.append(entry["file"])
if defeated:
    print("compiled without _FORTIFY_SOURCE or without optimisation:", *defeated, sep="\n  ", file=sys.stderr)
    sys.exit(1)
PYTHON
for program in brv brv-report; do
  status=0
  checked=$(hardening-check --nocfprotection "$work/root/usr/bin/$program" 2>&1) || status=$?
  echo "$checked"
  for feature in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
    'Read-only relocations' 'Immediate binding'; do
    grep -q "^ $feature: yes" <<<"$checked" && continue
    [ "$program/$feature" = 'brv/Fortify Source functions' ] &&
      grep -qx ' Fortify Source functions: no, only unprotected functions found!' <<<"$checked" && continue
    fail "$program: $feature is not yes"
  done
  [ $status -eq 0 ] || [ "$program" = brv ] || fail "hardening-check $program ends with status $status"
done

echo "-- icons, examples, the desktop entry's types, the licence"
for size in 16 22 24 32 48 64 128 256; do
  icon=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/brv.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  said=$(file -b "$icon")
  [[ $said == "PNG image data, $size x $size, "* ]] || fail "the ${size}x${size} icon is $said"
done
[ -f "$work/root/usr/share/icons/hicolor/scalable/apps/brv.svg" ] || fail "no scalable icon"
examples=$work/root/usr/share/doc/brv/examples
[ -f "$examples/example.brv.csv" ] && [ -f "$examples/batches.csv" ] || fail "examples missing: $(ls "$examples" 2>&1)"
types=$(sed -n 's/^MimeType=//p' "$work"/root/usr/share/applications/*.desktop)
[ "$types" = "text/x-brv-measurements;" ] || fail "the desktop entry claims the types $types"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$work"/root/usr/share/metainfo/*.metainfo.xml ||
  fail "the AppStream metadata does not name GPL-3.0-or-later"
grep -A2 -x 'Files: \*' "$work/root/usr/share/doc/brv/copyright" | grep -qx 'License: GPL-3+' ||
  fail "the copyright file does not give BRV's own files under GPL-3+"

echo "-- validators on the package's files"
for desktop in "$work"/root/usr/share/applications/*.desktop; do
  # The one hint left: Education and Science are both main categories, as the menu entry asks.
  desktop-file-validate --no-hints "$desktop" || fail "desktop-file-validate: $desktop"
done
appstreamcli validate --no-net --pedantic "$work"/root/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $(basename "$page"): $warnings"
done
mkdir -p "$work/mime/packages"
cp "$work"/root/usr/share/mime/packages/*.xml "$work/mime/packages/"
complaints=$(XDG_DATA_HOME="$work" update-mime-database "$work/mime" 2>&1) && [ -z "$complaints" ] || fail "update-mime-database: $complaints"

echo "-- install"
if dpkg-query -W -f='${Status}' brv 2>/dev/null | grep -q 'install ok installed'; then
  fail "brv is installed already: remove it first (apt-get remove --purge brv)"
fi
find /usr -iname '*brv*' 2>/dev/null | sort >"$work/before"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$deb" >/dev/null
removed=0
remove() {
  [ $removed -eq 0 ] || return 0
  removed=1
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get remove --purge -y -qq brv >/dev/null
}
trap 'remove; rm -rf "$work"' EXIT

echo "-- the installed programs"
said=$(/usr/bin/brv-report --version) && [ "$said" = "brv-report $version" ] || fail "/usr/bin/brv-report --version says \"$said\""
said=$(/usr/bin/brv --version) && [ "$said" = "brv $version" ] || fail "/usr/bin/brv --version says \"$said\""
batches=/usr/share/doc/brv/examples/batches.csv
report=$(cd "$work" && env -u DISPLAY LANG=uk_UA.UTF-8 LC_ALL=uk_UA.UTF-8 /usr/bin/brv-report "$batches") ||
  fail "/usr/bin/brv-report $batches ends with status $?"
grep -qx 'Вал Ø20h9, партія 1, токарний 16К20' <<<"$report" && grep -qx '  Поле допуску T = 0,052 мм' <<<"$report" &&
  [ "$(grep -c '^  Висновок: ' <<<"$report")" -eq 5 ] || fail "/usr/bin/brv-report $batches gives: $report"
[ "$(man -w brv-report)" = /usr/share/man/man1/brv-report.1.gz ] && [ "$(man -w brv)" = /usr/share/man/man1/brv.1.gz ] ||
  fail "man does not find the pages"

echo "-- the measurements file in the file manager"
# Known by its name as the window saves it, and by the header the window writes.
header="Ідентифікація;Dmin;Dmax;$(seq -s ';' -f 'D%g' 1 15)"
printf '%s\nx;1;2;%s\n' "$header" "$(seq -s ';' 1 15)" >"$work/Партія_2026-01-05.brv.csv"
cp "$work/Партія_2026-01-05.brv.csv" "$work/from-gauge"
for file in "$work/Партія_2026-01-05.brv.csv" "$work/from-gauge"; do
  type=$(gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = text/x-brv-measurements ] || fail "$(basename "$file") has the type \"$type\""
done
handler=$(gio mime text/x-brv-measurements | sed -n '1s/.*: //p')
desktop=$(basename "$work"/root/usr/share/applications/*.desktop)
[ "$handler" = "$desktop" ] || fail "the measurements file opens in \"$handler\", not $desktop"

echo "-- the installed window with a measurements file on its command line"
for flow in file_argument bad_file_argument installed_example; do
  status=0
  (cd "$work" && /usr/bin/python3 "$root/tests/e2e/brv_e2e.py" /usr/bin/brv $flow) >"$work/e2e.log" 2>&1 || status=$?
  grep -v '^dbus-daemon.*fd limit' "$work/e2e.log" || true
  [ $status -eq 0 ] || fail "the installed window: $flow"
done

echo "-- remove"
remove
! dpkg-query -W -f='${Status}' brv 2>/dev/null | grep -q 'install ok installed' || fail "brv is still installed"
dpkg-deb -c "$deb" | awk '{print $NF}' | sed -n 's|^\./usr/|/usr/|p' | grep -v '/$' | while read -r path; do
  [ ! -e "$path" ] || fail "$path is left after removing the package"
done
find /usr -iname '*brv*' 2>/dev/null | sort >"$work/after"
left=$(comm -13 "$work/before" "$work/after")
[ -z "$left" ] || fail "left in /usr after removing the package: $left"
echo "the package installs, works from /usr/bin and removes cleanly"
