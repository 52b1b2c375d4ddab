#!/usr/bin/env bash
# Runs a command with a private PostgreSQL server: its own data directory and socket under /tmp,
# loopback-free (Unix socket only), trust authentication for that socket. The server is stopped and
# its files removed when the command ends, whatever happens. The command finds the server through
# APRUMETA_TEST_PG, a libpq connection string.
set -euo pipefail
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[[ -x "$pgbin/initdb" ]] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

root=$(mktemp -d /tmp/aprumeta-pg.XXXXXX)
chmod 755 "$root"
run_as=()
user=$(id -un)
if [[ $(id -u) -eq 0 ]]; then
  user=postgres
  chown postgres: "$root"
  run_as=(runuser -u postgres --)
fi
port=$(( 20000 + RANDOM % 20000 ))

cleanup() {
  "${run_as[@]}" "$pgbin/pg_ctl" -D "$root/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap cleanup EXIT

"${run_as[@]}" "$pgbin/initdb" -D "$root/data" -U "$user" --auth=trust --encoding=UTF8 \
  --locale=C.UTF-8 >"$root/initdb.log" 2>&1 || { cat "$root/initdb.log" >&2; exit 1; }
"${run_as[@]}" "$pgbin/pg_ctl" -D "$root/data" -l "$root/server.log" -w \
  -o "-k $root -p $port -c listen_addresses='' -c fsync=off -c max_connections=100" start >/dev/null \
  || { cat "$root/server.log" >&2; exit 1; }

export APRUMETA_TEST_PG="host=$root port=$port user=$user dbname=postgres"
status=0
"$@" || status=$?
exit $status
