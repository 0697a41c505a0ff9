#!/usr/bin/env bash
# Starts the game server in one command, on the embedded store (a SQLite file under build/server/),
# or with --postgres on a throwaway PostgreSQL cluster made for this run in a temporary folder
# (initdb + pg_ctl from Debian's packages, listening on 127.0.0.1 only). Stops everything it
# started when it is stopped (Ctrl-C, SIGTERM) or when the server exits.
# Usage: scripts/serve.sh [--port N] [--postgres] [more tetherdrift-server options]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
port=8787
postgres=0
extra=()
usage() { echo "usage: scripts/serve.sh [--port N] [--postgres] [tetherdrift-server options]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --port) [ $# -ge 2 ] || usage; port=$2; shift 2
            [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || { echo "serve: --port needs 1 to 65535, got \"$port\"" >&2; usage; } ;;
    --postgres) postgres=1; shift ;;
    -h|--help) usage ;;
    *) extra+=("$1"); shift ;;
  esac
done

build=${TD_BUILD_DIR:-"$here/build"}
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "serve: configuring $build" >&2
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# The server and the game it verifies runs with, up to date (nothing to do when they are).
cmake --build "$build" --target tetherdrift-server tetherdrift >/dev/null
server=$(find "$build" -maxdepth 2 -type f -name tetherdrift-server -perm -u+x | head -n 1)
[ -n "$server" ] || { echo "serve: no tetherdrift-server in $build" >&2; exit 1; }

pgdir=""
spid=""
cleanup() {
  trap - EXIT INT TERM
  if [ -n "$spid" ]; then kill "$spid" 2>/dev/null || true; wait "$spid" 2>/dev/null || true; fi
  [ -n "$pgdir" ] && bash "$here/scripts/pg-cluster.sh" stop "$pgdir"
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ "$postgres" = 1 ]; then
  pgdir=$(mktemp -d /tmp/tetherdrift-pg.XXXXXX)
  db=$(bash "$here/scripts/pg-cluster.sh" start "$pgdir")
  # The password reaches the server through the environment, never a command line.
  PGPASSWORD=$(cat "$pgdir/password")
  export PGPASSWORD
  echo "serve: PostgreSQL at ${db#postgres://} (in $pgdir, removed on exit)" >&2
else
  data=${TD_SERVER_DATA:-"$build/server"}
  mkdir -p "$data"
  db="sqlite:$data/tetherdrift-server.sqlite3"
fi

"$server" --listen "127.0.0.1:$port" --db "$db" --config "$here/server/config/remote_values.json" "${extra[@]}" &
spid=$!
wait "$spid"
