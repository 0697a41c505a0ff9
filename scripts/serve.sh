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

tmp=""
pgbin=""
spid=""
as_pg=()
cleanup() {
  trap - EXIT INT TERM
  if [ -n "$spid" ]; then kill "$spid" 2>/dev/null || true; wait "$spid" 2>/dev/null || true; fi
  if [ -n "$tmp" ] && [ -d "$tmp/data" ]; then
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$tmp/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  [ -n "$tmp" ] && rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ "$postgres" = 1 ]; then
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$pgbin" ]; then
    echo "serve: installing postgresql" >&2
    sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends postgresql >/dev/null
    pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  fi
  tmp=$(mktemp -d /tmp/tetherdrift-pg.XXXXXX)
  # PostgreSQL refuses to run as root: the cluster then belongs to the postgres account.
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$tmp"
    as_pg=(runuser -u postgres --)
  fi
  # A random password for this cluster only; it reaches the server through the environment,
  # never a command line.
  password=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
  printf '%s\n' "$password" >"$tmp/pw"
  [ "$(id -u)" -eq 0 ] && chown postgres "$tmp/pw"
  "${as_pg[@]}" "$pgbin/initdb" -D "$tmp/data" -U tetherdrift --pwfile="$tmp/pw" --auth=scram-sha-256 \
    -E UTF8 --locale=C >"$tmp/initdb.log" 2>&1 || { cat "$tmp/initdb.log" >&2; exit 1; }
  rm -f "$tmp/pw"
  pgport=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "${as_pg[@]}" "$pgbin/pg_ctl" -D "$tmp/data" -l "$tmp/postgres.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $pgport -k $tmp -c fsync=on" start >/dev/null ||
    { cat "$tmp/postgres.log" >&2; exit 1; }
  export PGPASSWORD=$password
  "$pgbin/createdb" -h 127.0.0.1 -p "$pgport" -U tetherdrift tetherdrift
  db="postgres://tetherdrift@127.0.0.1:$pgport/tetherdrift"
  echo "serve: PostgreSQL on 127.0.0.1:$pgport (in $tmp, removed on exit)" >&2
else
  data=${TD_SERVER_DATA:-"$build/server"}
  mkdir -p "$data"
  db="sqlite:$data/tetherdrift-server.sqlite3"
fi

"$server" --listen "127.0.0.1:$port" --db "$db" --config "$here/server/config/remote_values.json" "${extra[@]}" &
spid=$!
wait "$spid"
