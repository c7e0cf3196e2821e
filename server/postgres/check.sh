#!/bin/sh
# Installs the server objects into a throwaway PostgreSQL cluster and runs
# check.sql on them. Needs PostgreSQL 15, orafce and dblink (contrib). Run
# as root, the cluster runs as the system user postgres; run as anyone else,
# as that user.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
work=$(mktemp -d /tmp/korva-pg-check.XXXXXX)
as_postgres() {
    if [ "$(id -u)" -ne 0 ]; then "$@"; else runuser -u postgres -- "$@"; fi
}
cleanup() {
    as_postgres "$bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkdir -p "$work/data" "$work/sock" "$work/scripts"
# The server's user may not reach the tree the scripts come from (a clone in a
# private folder): it reads copies, and works in the throwaway folder.
cp "$here"/*.sql "$work/scripts/"
[ "$(id -u)" -ne 0 ] || chown -R postgres "$work"
cd "$work"
as_postgres "$bin/initdb" -D "$work/data" -U postgres -A trust --locale=C.UTF-8 >/dev/null
as_postgres "$bin/pg_ctl" -D "$work/data" -l "$work/log" -w \
    -o "-k $work/sock -c listen_addresses=''" start >/dev/null
psql() { as_postgres "$bin/psql" -X -q -h "$work/sock" -U postgres -v ON_ERROR_STOP=1 "$@"; }
# A linguistic default collation, so that the checks show the routines sort in
# the server's binary order whatever the database's.
psql -d postgres -c "CREATE DATABASE korva_check TEMPLATE template0 ENCODING 'UTF8' \
    LOCALE_PROVIDER icu ICU_LOCALE 'pt-BR' LOCALE 'C.UTF-8'"
# Twice: every script runs again on an installed database.
(cd "$work/scripts" && psql -d korva_check -f install.sql && psql -d korva_check -f install.sql)
(cd "$work/scripts" && psql -d korva_check -f check.sql >/dev/null)
echo "server objects: all checks passed"
