#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the centre tests: `test_server.sh start STATE_DIR` makes a
# new cluster in a temporary folder, starts it on a free port of 127.0.0.1 and writes into
# STATE_DIR what the tests need:
#   conninfo   the owner's libpq connection string (no password in it)
#   pgpass     the owner's password, in libpq's password file format (mode 0600)
#   cluster    the cluster's folder, for pg_ctl (stop/start mid-test)
# `test_server.sh stop STATE_DIR` stops it and removes the cluster; `crash STATE_DIR` stops it
# as a crash does (pg_ctl stop -m immediate) and `restart STATE_DIR` starts it again.
# initdb and postgres refuse to run as root: under root they run as the user "postgres" that
# Debian's postgresql-15 package creates.
set -euo pipefail

action=$1
state=$2
# A caller that cannot wait for this script's exit status (a Windows test under Wine) names a
# file that is made when the action succeeded.
done_file=${3:-}
if [ -n "$done_file" ]; then
  mkdir -p "$state"
  exec 2>>"$state/script.log"
fi
trap '[ $? -eq 0 ] && [ -n "$done_file" ] && : >"$done_file"' EXIT
PG_BIN=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}

run_as=()
if [ "$(id -u)" -eq 0 ]; then
  run_as=(runuser -u postgres --)
fi

case "$action" in
start)
  if [ -f "$state/cluster" ]; then
    "$0" stop "$state" || true
  fi
  mkdir -p "$state"
  cluster=$(mktemp -d "${TMPDIR:-/tmp}/quelvo-centre-pg.XXXXXX")
  chmod 700 "$cluster"
  [ ${#run_as[@]} -gt 0 ] && chown postgres: "$cluster"
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  pwfile="$cluster/pw"
  printf '%s\n' "$password" >"$pwfile"
  [ ${#run_as[@]} -gt 0 ] && chown postgres: "$pwfile"
  "${run_as[@]}" "$PG_BIN/initdb" -D "$cluster/data" -U quelvo_owner --pwfile="$pwfile" \
    -A scram-sha-256 -E UTF8 --no-instructions >"$cluster/initdb.log" 2>&1 ||
    { cat "$cluster/initdb.log" >&2; exit 1; }
  rm -f "$pwfile"
  # A self-signed certificate, so that sslmode=require can be tried.
  openssl req -new -x509 -days 2 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$cluster/data/server.key" -out "$cluster/data/server.crt" >/dev/null 2>&1
  chmod 600 "$cluster/data/server.key"
  [ ${#run_as[@]} -gt 0 ] && chown postgres: "$cluster/data/server.key" "$cluster/data/server.crt"
  cat >>"$cluster/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$cluster'
ssl = on
max_connections = 400
fsync = off
CONF
  # A free port: one nothing answers on, and tried again with another should the server
  # find it taken after all.
  started=0
  for _ in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 40000))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      continue
    fi
    if "${run_as[@]}" "$PG_BIN/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
      -o "-p $port" start >/dev/null; then
      started=1
      break
    fi
  done
  [ "$started" = 1 ] || { cat "$cluster/server.log" >&2; exit 1; }
  printf '%s' "$port" >"$cluster/port"
  printf 'host=127.0.0.1 port=%s dbname=postgres user=quelvo_owner' "$port" >"$state/conninfo"
  umask 077
  printf '127.0.0.1:%s:*:quelvo_owner:%s\n' "$port" "$password" >"$state/pgpass"
  printf '%s' "$cluster" >"$state/cluster"
  ;;
crash)
  cluster=$(cat "$state/cluster")
  "${run_as[@]}" "$PG_BIN/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null
  ;;
restart)
  cluster=$(cat "$state/cluster")
  "${run_as[@]}" "$PG_BIN/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
    -o "-p $(cat "$cluster/port")" start >/dev/null
  ;;
stop)
  [ -f "$state/cluster" ] || exit 0
  cluster=$(cat "$state/cluster")
  "${run_as[@]}" "$PG_BIN/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$cluster"
  rm -f "$state/cluster" "$state/conninfo" "$state/pgpass"
  ;;
*)
  echo "usage: $0 start|stop|crash|restart STATE_DIR" >&2
  exit 2
  ;;
esac
