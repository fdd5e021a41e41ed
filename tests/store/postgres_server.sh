#!/usr/bin/env bash
# A PostgreSQL server of its own for the history's tests and benchmark:
# Debian's server binaries, a cluster made by initdb in a new temporary
# folder, its socket in that folder and no TCP at all. As root the server runs
# as the postgres user, since it refuses to run as root.
#
#   postgres_server.sh start STATE   starts it; STATE/host holds the socket folder
#   postgres_server.sh stop STATE    stops it and removes its folder
#
# The cluster trusts local connections (the admin role brv_admin, database
# brv_test), but the role brv_password must give its password (SCRAM), so that
# a wrong one can be tried. fsync is off unless BRV_POSTGRES_FSYNC=on: a test
# server's data need not outlive the machine.
set -euo pipefail
action=${1:-} state=${2:-}
if [ -z "$action" ] || [ -z "$state" ]; then
  echo "usage: $0 start|stop STATE" >&2
  exit 2
fi
bin=$(find /usr/lib/postgresql -mindepth 2 -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "$0: Debian's postgresql is not installed (scripts/setup installs it)" >&2
  exit 1
fi

# From a folder the server's user may enter (the caller's may be closed to it).
as_server() {
  if [ "$(id -u)" = 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

stop() {
  [ -f "$state/host" ] || return 0
  local dir
  dir=$(cat "$state/host")
  if [ -d "$dir/data" ]; then
    as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  case "$dir" in
    */brv-postgres.*) rm -rf "$dir" ;;
  esac
  rm -f "$state/host"
}

case "$action" in
  start)
    mkdir -p "$state"
    stop  # a server an earlier run left behind
    dir=$(mktemp -d "${TMPDIR:-/tmp}/brv-postgres.XXXXXX")
    echo "$dir" >"$state/host"
    # The server's user owns the folder; everyone may reach the socket in it.
    chmod 755 "$dir"
    [ "$(id -u)" = 0 ] && chown postgres: "$dir"
    if ! as_server "$bin/initdb" -A trust -U brv_admin -E UTF8 --locale=C.UTF-8 -D "$dir/data" >"$dir/initdb.log" 2>&1; then
      cat "$dir/initdb.log" >&2
      exit 1
    fi
    # Lines are matched in order: the password role first.
    {
      echo "local all brv_password scram-sha-256"
      echo "local all all trust"
    } | as_server tee "$dir/data/pg_hba.conf" >/dev/null
    fsync=${BRV_POSTGRES_FSYNC:-off}
    if ! as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 600 start \
      -o "-k $dir -c listen_addresses='' -c fsync=$fsync -c max_connections=40" >/dev/null; then
      cat "$dir/server.log" >&2
      exit 1
    fi
    "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -U brv_admin -d postgres -c "CREATE DATABASE brv_test" >/dev/null
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: $0 start|stop STATE" >&2
    exit 2
    ;;
esac
