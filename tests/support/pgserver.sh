#!/usr/bin/env bash
# A throw-away PostgreSQL 15 server for the tests, on 127.0.0.1 under a
# folder of its own.
#   pgserver.sh start DIR SCHEMA  creates DIR, starts a server there on a free
#                                 port, makes the database "parts" owned by
#                                 "partsowner" and the program's login
#                                 "exportdxf" (both password "pw"), loads
#                                 SCHEMA as the owner for that login, and
#                                 writes DIR/odbc.ini and DIR/odbcinst.ini with
#                                 the data source "PartsTest" (ODBCSYSINI=DIR).
#   pgserver.sh stop DIR          stops that server and removes DIR.
#   pgserver.sh halt DIR          stops the server as an administrator would
#                                 (its connections are ended), keeping DIR.
#   pgserver.sh resume DIR        starts the halted server again.
# The server does not flush to disk (PG_FSYNC=on makes it) and runs as the
# postgres user when started as root (the server refuses root).
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}
bin=/usr/lib/postgresql/15/bin
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "$cmd" in
  stop) stop; exit 0 ;;
  halt) as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null; exit 0 ;;
  resume) as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null; exit 0 ;;
  start) ;;
  *) echo "usage: $0 start|stop|halt|resume DIR [SCHEMA]" >&2; exit 2 ;;
esac

schema=${3:?schema file}
[ -x "$bin/postgres" ] || { echo "PostgreSQL 15 is not installed ($bin)" >&2; exit 1; }
stop  # a server left behind by an interrupted run
mkdir -p "$dir"
[ "$(id -u)" -eq 0 ] && chown postgres "$dir"
echo pw >"$dir/pwfile"
[ "$(id -u)" -eq 0 ] && chown postgres "$dir/pwfile"
as_owner "$bin/initdb" -D "$dir/data" -A scram-sha-256 -U postgres --pwfile="$dir/pwfile" \
  --no-locale -E UTF8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# In the configuration, so that a plain restart comes back the same.
cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
fsync = ${PG_FSYNC:-off}
max_connections = 50
CONF
as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null \
  || { cat "$dir/server.log" >&2; exit 1; }
export PGPASSWORD=pw
psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U postgres)
# The schema is loaded as a site's administrator would: by the database's
# owner, granting the program's login only what it needs.
"${psql[@]}" -d postgres -c "create role partsowner login password 'pw'" \
  -c "create role exportdxf login password 'pw'" \
  -c "create database parts owner partsowner encoding 'UTF8' template template0"
"$bin/psql" -X -q -h 127.0.0.1 -p "$port" -U partsowner -d parts -v login=exportdxf \
  -f "$schema" >/dev/null

driver=""
for d in /usr/lib/*/odbc/psqlodbca.so /usr/lib/odbc/psqlodbca.so; do [ -f "$d" ] && driver=$d && break; done
[ -n "$driver" ] || { echo "psqlODBC (odbc-postgresql) is not installed" >&2; exit 1; }
cat >"$dir/odbcinst.ini" <<INI
[PostgreSQL ANSI]
Driver=$driver
INI
cat >"$dir/odbc.ini" <<INI
[PartsTest]
Driver=$driver
Servername=127.0.0.1
Port=$port
Database=parts
# A failed statement rolls back the whole transaction; the default sends a
# SAVEPOINT before every statement.
Protocol=7.4-1
INI
echo "$port" >"$dir/port"
chmod a+rx "$dir"; chmod a+r "$dir"/odbc.ini "$dir"/odbcinst.ini "$dir"/port
