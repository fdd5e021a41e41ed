#!/usr/bin/env python3
"""The programs' --version and --help against their manual pages and the
bash completion of brv-report.

    command_line_test.py VERSION BRV BRV_REPORT MAN_DIR COMPLETION

Both programs print "<name> VERSION" for --version without a display. Every
option that --help lists is described in the OPTIONS section of the program's
manual page (MAN_DIR/<name>.1), and every option described there is one that
--help lists; the pages format without a warning from man. The completion
script offers exactly the options of brv-report --help, and the values of
--format. brv refuses two files, and ends with status 1 and a message when
no display answers where the environment points.
"""
import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # the checkout may be read-only
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import checks  # noqa: E402

# An option at the start of a --help line: "  -q,--quiet", "  --format TEXT", "  -platform NAME".
HELP_LINE = re.compile(r"^ {2}(-[\w-]+(?:,-[\w-]+)*)")
OPTION = re.compile(r"(?<![\w-])(--?[a-z][\w-]*)")


def environment(extra=None):
    return checks.environment(dict({"MANWIDTH": "200"}, **(extra or {})), locale={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})


def run(args):
    return checks.run(args, env=environment())


def help_options(program):
    result = run([program, "--help"])
    if result.returncode != 0:
        return None, [f"{program} --help gives exit status {result.returncode}"]
    options = set()
    for line in result.stdout.decode().splitlines():
        match = HELP_LINE.match(line)
        if match:
            options.update(match.group(1).split(","))
    return options, []


def page_options(page):
    """The options the page's OPTIONS section describes, and what man warned about."""
    result = run(["man", "--warnings", "-E", "UTF-8", "-l", page])
    problems = [f"{page}: man warns: {line}" for line in result.stderr.decode().splitlines()]
    if result.returncode != 0:
        problems.append(f"{page}: man gives exit status {result.returncode}")
    options, section = set(), None
    for line in result.stdout.decode().splitlines():
        if line and not line[0].isspace():
            section = line.strip()
        elif section == "OPTIONS" and re.match(r"^ {7}-", line):
            options.update(OPTION.findall(line))
    if not options:
        problems.append(f"{page}: no options in an OPTIONS section")
    return options, problems


def check_two_files(brv):
    """The window opens one measurements file; two are refused before any window."""
    result = checks.run([brv, "a.brv.csv", "b.brv.csv"], env=environment({"QT_QPA_PLATFORM": "offscreen"}))
    said = result.stderr.decode()
    if result.returncode != 2 or "brv: one measurements file at a time\nUsage: brv " not in said:
        return [f"brv with two files gives {result.returncode} and {said!r}"]
    return []


def free_display():
    """An X display number where no server listens (neither its socket nor its lock file exists)."""
    for number in range(97, 400):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    return ":399"


def check_no_display(brv):
    """Where the environment names a display that does not answer, or none, the window ends with
    status 1 and a line saying so, never with Qt's abort."""
    problems = []
    display = free_display()
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        cases = [
            ({"DISPLAY": display}, f"brv: the window cannot be opened: no display answers (DISPLAY={display}); to try it without one: "),
            ({"DISPLAY": ""}, "brv: no display found (DISPLAY is not set); to try it without one: "),
            ({"WAYLAND_DISPLAY": "brv-nowhere", "XDG_RUNTIME_DIR": runtime},
             "brv: the window cannot be opened: no display answers (WAYLAND_DISPLAY=brv-nowhere); to try it without one: "),
            ({"QT_QPA_PLATFORM": "brv-nowhere"},
             "brv: the window cannot be opened: no display answers (QT_QPA_PLATFORM=brv-nowhere); to try it without one: "),
        ]
        for extra, line in cases:
            result = checks.run([brv], env=environment(extra))
            said = result.stderr.decode(errors="replace")
            if result.returncode != 1 or line + f"xvfb-run -s '-screen 0 1400x760x24' {brv}\n" not in said:
                problems.append(f"brv under {extra} gives {result.returncode} and {said!r}")
    return problems


def check_program(program, page, version):
    name = os.path.basename(program)
    problems = []
    result = run([program, "--version"])
    said = result.stdout.decode()
    if result.returncode != 0 or said != f"{name} {version}\n":
        problems.append(f"{name} --version gives {result.returncode} and {said!r}, expected {name} {version}")
    in_help, help_problems = help_options(program)
    in_page, page_problems = page_options(page)
    problems += help_problems + page_problems
    if in_help is not None:
        for option in sorted(in_help - in_page):
            problems.append(f"{name}: --help lists {option}, the manual page does not describe it")
        for option in sorted(in_page - in_help):
            problems.append(f"{name}: the manual page describes {option}, --help does not list it")
    return problems


def completions(script, words):
    """What the completion script offers for the command line `brv-report WORDS` (the last word being typed)."""
    command = ('source "$1"; shift; COMP_WORDS=(brv-report "$@"); COMP_CWORD=$#; _brv_report; '
               'printf "%s\\n" "${COMPREPLY[@]}"')
    result = checks.run(["bash", "-c", command, "bash", script] + words, env=environment())
    return sorted(line for line in result.stdout.decode().splitlines() if line)


# words typed after brv-report, what is offered
COMPLETION_CASES = [
    (["--fo"], ["--format"]),
    (["--format", ""], ["csv", "json", "rows", "text"]),
    (["--format", "j"], ["json"]),
    (["a.csv", "--q"], ["--quiet"]),
    (["--dmin", ""], []),
]


def check_completion(script, report):
    problems = []
    in_help, _ = help_options(report)
    offered = set(completions(script, ["-"]))
    if in_help is not None and offered != in_help:
        problems.append(f"completion offers {sorted(offered)}, --help lists {sorted(in_help)}")
    for words, expected in COMPLETION_CASES:
        got = completions(script, words)
        if got != expected:
            problems.append(f"completion of brv-report {' '.join(words)!r} offers {got}, expected {expected}")
    return problems


def main(argv):
    if len(argv) != 6:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    version, brv, report, man_dir, completion = argv[1:]
    problems = []
    for program in (brv, report):
        problems += check_program(program, os.path.join(man_dir, os.path.basename(program) + ".1"), version)
    problems += check_two_files(brv)
    problems += check_no_display(brv)
    problems += check_completion(completion, report)
    return checks.finish(problems, "versions, options, manual pages, completion and the start without a display checked")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
