#!/usr/bin/env bash
# A throwaway PostgreSQL cluster in a folder of its own, from Debian's packages, listening on
# 127.0.0.1 only, with a random password. Used by scripts/serve.sh --postgres and the server tests.
#   scripts/pg-cluster.sh start DIR   makes and starts it; prints the URL (without the password)
#                                     and writes the password to DIR/password (mode 600)
#   scripts/pg-cluster.sh stop DIR    stops it and removes DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: scripts/pg-cluster.sh start|stop DIR" >&2; exit 2; }
cmd=$1
dir=$2
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
as_pg=()
# PostgreSQL refuses to run as root: the cluster then belongs to the postgres account.
[ "$(id -u)" -eq 0 ] && as_pg=(runuser -u postgres --)
case "$cmd" in
  start)
    if [ -z "$pgbin" ]; then
      echo "pg-cluster: installing postgresql" >&2
      sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
      DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends postgresql >/dev/null
      pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    fi
    mkdir -p "$dir"
    chmod 700 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    password=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
    (umask 077; printf '%s\n' "$password" >"$dir/pw")
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir/pw"
    "${as_pg[@]}" "$pgbin/initdb" -D "$dir/data" -U tetherdrift --pwfile="$dir/pw" --auth=scram-sha-256 \
      -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    rm -f "$dir/pw"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/postgres.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c max_connections=200" start >/dev/null ||
      { cat "$dir/postgres.log" >&2; exit 1; }
    PGPASSWORD=$password "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U tetherdrift tetherdrift
    (umask 077; printf '%s\n' "$password" >"$dir/password")
    echo "postgres://tetherdrift@127.0.0.1:$port/tetherdrift"
    ;;
  stop)
    if [ -d "$dir/data" ] && [ -n "$pgbin" ]; then
      "${as_pg[@]}" "$pgbin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *) echo "usage: scripts/pg-cluster.sh start|stop DIR" >&2; exit 2 ;;
esac
