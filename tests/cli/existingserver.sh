#!/usr/bin/env bash
# The administrator's path on an existing PostgreSQL server, as the README
# tells it, on a private password-protected server (127.0.0.1, scram-sha-256,
# a port free at run time): the README's blocks are taken from the README
# itself and run in order, with the server's address, the passwords and the
# check's output folder filled in. Then the README's database to try things
# on goes onto the same server, and the plant's settings must still connect.
#
#   existingserver.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC=$1
BUILD=$2
CLUSTER=$SRC/tools/pgcluster.sh

fail() {
    printf 'existingserver: %s\n' "$*" >&2
    exit 1
}

WORK=$(mktemp -d /tmp/sumario-existing.XXXXXX)
PGDIR=$WORK/pg
cleanup() {
    bash "$CLUSTER" stop "$PGDIR" >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT
# The README's commands name build/bin/... and server/postgres from the top
# of a clone: the work folder looks like one.
ln -s "$BUILD" "$WORK/build"
ln -s "$SRC/server" "$WORK/server"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

# The section's fenced blocks, one file each, numbered in order, with their
# language: blocks/01.sql, blocks/02.sql, ...
mkdir "$WORK/blocks"
python3 - "$SRC/README.md" "$WORK/blocks" <<'PY'
import re, sys
text = open(sys.argv[1], encoding='utf-8').read()
start = text.index('#### An existing PostgreSQL server')
end = text.index('\n## ', start)
blocks = re.findall(r'^ *```(\w+)\n(.*?)^ *```', text[start:end], re.S | re.M)
for n, (lang, body) in enumerate(blocks, 1):
    lines = body.split('\n')
    indent = min(len(l) - len(l.lstrip()) for l in lines if l.strip())
    with open(f'{sys.argv[2]}/{n:02}.{lang}', 'w', encoding='utf-8') as f:
        f.write('\n'.join(l[indent:] for l in lines))
PY
blocks=("$WORK"/blocks/*)
expected="sql sql sh sql ini sh sql sh"
[ "$(printf '%s\n' "${blocks[@]##*.}" | tr '\n' ' ')" = "$expected " ] ||
    fail "the README's section has blocks of the kinds $(printf '%s ' "${blocks[@]##*.}")instead of $expected"
block() { cat "$WORK/blocks/$1"; }

eval "$(bash "$CLUSTER" start "$PGDIR" --tcp)"
# The administrator's password comes from PGPASSFILE, as from ~/.pgpass.
[ -n "${PGPASSFILE:-}" ] || fail "the cluster gave no password file"

# Every psql of the README, as a superuser over TCP; a block of statements
# is its standard input ("\password" then reads from the standard input too:
# there is no terminal, setsid sees to that).
superuser_psql() {
    setsid -w psql -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -U postgres "$@"
}
# A README command line with the server's address filled in.
sh_block() {
    sed -e "s/ HOST / $PGHOST /g; s/--port 5432/--port $PGPORT/g; s|/tmp/korva-check|$WORK/check|g" \
        "$WORK/blocks/$1"
}
fresh() {
    python3 -c 'import secrets, string
print("".join(secrets.choice(string.ascii_uppercase + string.digits) for _ in range(29)))'
}

# 1. The database, and its zone.
block 01.sql | superuser_psql -d postgres -q
block 02.sql | superuser_psql -d postgres -q
# 2. The server objects.
(cd "$WORK" && bash -e -c "$(sh_block 03.sh)" >/dev/null)
# 3. The login role and the role password.
LOGIN_PASSWORD=$(fresh)
ROLE_PASSWORD=$(fresh)
sed "s/<role password>/$ROLE_PASSWORD/" "$WORK/blocks/04.sql" >"$WORK/role.sql"
printf '%s\n%s\n' "$LOGIN_PASSWORD" "$LOGIN_PASSWORD" |
    superuser_psql -d postgres -q -f "$WORK/role.sql" >"$WORK/role.log" 2>&1 ||
    fail "step 3:"$'\n'"$(cat "$WORK/role.log")"
# 4. The settings.
sed -e "s/^host=\"[^\"]*\"/host=\"127.0.0.1\"/; s/^port=\"[^\"]*\"/port=\"$PGPORT\"/" \
    -e "s/^password=\"[^\"]*\"/password=\"$LOGIN_PASSWORD\"/" \
    -e "s/^role_password=\"[^\"]*\"/role_password=\"$ROLE_PASSWORD\"/" \
    "$WORK/blocks/05.ini" >"$WORK/korva.ini"
chmod 0600 "$WORK/korva.ini"

# 5. The main job with the plant's settings; libpq must not find the
# administrator's password file for them.
plant_works() {
    rm -rf "$WORK/check"
    local out
    out=$(cd "$WORK" && env -u PGPASSFILE bash -e -c "$(sh_block 06.sh)" 2>&1) ||
        fail "the plant's settings do not work $1:"$'\n'"$out"
    grep -q 'Inventários (0)' <<<"$out" || fail "the main job on the plant printed:"$'\n'"$out"
}
plant_works "after the README's steps"

# The database to try things on, on the same server.
block 07.sql | superuser_psql -d postgres -q
out=$(cd "$WORK" && bash -e -c "$(sh_block 08.sh)" 2>&1) || fail "the trial database:"$'\n'"$out"
plant_works "after the database to try things on"
out=$(cd "$WORK" && env -u PGPASSFILE "$BUILD/bin/sumario-inventario" --config korva_demo.ini \
    demo --out "$WORK/trial" 2>&1) || fail "the trial database's settings do not work:"$'\n'"$out"
grep -q 'Inventários (4)' <<<"$out" || fail "the main job on the trial database printed:"$'\n'"$out"

# The same command with the plant's login role, korva: it keeps its password.
sed 's/korva_demo/korva_demo2/g' "$WORK/blocks/07.sql" | superuser_psql -d postgres -q
trial=$(sh_block 08.sh | sed 's/korva_demo/korva_demo2/g; s/ --login-role korva_demo2//')
out=$(cd "$WORK" && bash -e -c "$trial" 2>&1) || fail "a trial database as korva:"$'\n'"$out"
grep -q 'login role korva exists on this server already' <<<"$out" ||
    fail "demo-db did not say that korva exists:"$'\n'"$out"
grep -q '^password=""' "$WORK/korva_demo2.ini" ||
    fail "the settings of a kept role hold a password they cannot know"
plant_works "after a trial database as korva"

# Asked for, a fresh password for an existing role: the settings written now
# connect, the ones written before with the old password no longer do.
sed 's/korva_demo/korva_demo3/g' "$WORK/blocks/07.sql" | superuser_psql -d postgres -q
trial=$(sh_block 08.sh | sed 's/--database korva_demo/--database korva_demo3/; s/korva_demo\.ini/korva_demo3.ini/')
out=$(cd "$WORK" && bash -e -c "$trial --reset-login-password" 2>&1) || fail "--reset-login-password:"$'\n'"$out"
grep -q 'login role korva_demo existed and has a fresh password now' <<<"$out" ||
    fail "demo-db did not say that it replaced the password:"$'\n'"$out"
for settings in korva_demo3.ini korva_demo.ini; do
    status=0
    out=$(cd "$WORK" && env -u PGPASSFILE "$BUILD/bin/sumario-inventario" --config "$settings" \
        sql "select 1 a from dual" 2>&1) || status=$?
    case "$settings:$status" in
        korva_demo3.ini:0) ;;
        korva_demo.ini:1) grep -q 'password authentication failed for user "korva_demo"' <<<"$out" ||
                              fail "the old settings failed otherwise:"$'\n'"$out" ;;
        *) fail "$settings after --reset-login-password ended with $status:"$'\n'"$out" ;;
    esac
done
plant_works "after another role's password was replaced"

# Into the plant's database: refused, before anything is written.
trial=$(sh_block 08.sh | sed 's/--database korva_demo/--database korva/; s/korva_demo\.ini/again.ini/')
status=0
out=$(cd "$WORK" && bash -e -c "$trial" 2>&1) || status=$?
[ "$status" = 1 ] || fail "demo-db into the plant's database ended with $status:"$'\n'"$out"
grep -q 'the PostgreSQL database korva is not empty (it holds schema korva, ' <<<"$out" ||
    fail "demo-db into the plant's database said:"$'\n'"$out"
[ ! -e "$WORK/again.ini" ] || fail "a refused demo-db wrote settings"
[ "$(superuser_psql -d korva -Atc 'SELECT count(*) FROM korva_fis.empresa')" = 0 ] ||
    fail "a refused demo-db wrote into the plant's database"
plant_works "after demo-db was refused the plant's database"
echo "existingserver: the README's steps work on a password-protected server"
