#!/usr/bin/env bash
# A private, throwaway PostgreSQL cluster for the demo and the tests.
#
#   tools/pgcluster.sh start DIR [--tcp]          make a fresh cluster in DIR and start it
#   tools/pgcluster.sh resume DIR                 start the cluster in DIR again, as it was left
#   tools/pgcluster.sh stop DIR                   stop it (fast); fine when it is already down
#   tools/pgcluster.sh createdb DIR NAME [TEMPLATE]
#   tools/pgcluster.sh env DIR                    print the connection variables again
#   tools/pgcluster.sh psql DIR [PSQL ARGS...]    psql as the role postgres over the socket
#
# The cluster listens on a Unix-domain socket in DIR/socket only (no TCP
# listener), trusts local connections and runs with fsync off: it holds test
# and demo data, nothing else. With --tcp it is a password-protected server
# instead, as a plant's would be: it listens on 127.0.0.1 on a port that is
# free when it starts (PGPORT, when set, names it), every connection, the
# socket's included, authenticates with scram-sha-256, and the superuser's
# fresh password is in DIR/pgpass, which the printed PGPASSFILE names (libpq
# reads the password from there, as from ~/.pgpass).
#
# Its superuser role is `postgres`, its encoding
# UTF8 and its locale C.UTF-8 (the lexical order of the server's collation
# stays the same on every machine; the application formats numbers and dates
# itself).
#
# Layout: DIR/data (the cluster), DIR/socket, DIR/server.log, DIR/cluster.env.
# When the server's user cannot reach DIR (a folder under root's home), those
# three are links into a folder /tmp/sumario-pg.* that the next start removes.
# `start` always begins afresh: a cluster left in DIR by an earlier run is
# stopped and removed first. It prints shell assignments of PGHOST and PGPORT
# (and PGPASSFILE with --tcp), which are also kept in DIR/cluster.env:
#
#   eval "$(tools/pgcluster.sh start "$DIR")"
#   psql -U postgres -d postgres -c 'select 1'
#
# PostgreSQL refuses to run as root. Run as root, the script runs the server
# commands as the system user `postgres` (DIR is handed to it); run as anyone
# else, it runs them as that user.
#
# A caller stops the cluster however it ends, failures included, with a trap
# set before the start:
#
#   trap 'tools/pgcluster.sh stop "$DIR"' EXIT
#   eval "$(tools/pgcluster.sh start "$DIR")"
#
# The server binaries are taken from SUMARIO_PG_BINDIR when set, otherwise
# from /usr/lib/postgresql/15/bin (the version the packages name), otherwise
# from the newest /usr/lib/postgresql/*/bin. PGPORT, when set, names the port
# (the number in the socket's file name); 5432 otherwise. The server's time
# zone is the one in TZ, America/Sao_Paulo when TZ names none.
set -euo pipefail

PG_USER=postgres

die() {
    printf 'pgcluster: %s\n' "$*" >&2
    exit 1
}

usage() {
    echo "usage: $0 start DIR [--tcp] | resume DIR | stop DIR | createdb DIR NAME [TEMPLATE] | env DIR | psql DIR [ARGS...]" >&2
    exit 2
}

find_bindir() {
    if [ -n "${SUMARIO_PG_BINDIR:-}" ]; then
        BINDIR=$SUMARIO_PG_BINDIR
    else
        BINDIR=
        local d
        for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do
            BINDIR=$d
        done
        [ ! -x /usr/lib/postgresql/15/bin/initdb ] || BINDIR=/usr/lib/postgresql/15/bin
    fi
    if [ -z "$BINDIR" ] || [ ! -x "$BINDIR/initdb" ] || [ ! -x "$BINDIR/pg_ctl" ]; then
        die "PostgreSQL is not installed (no initdb and pg_ctl in ${BINDIR:-/usr/lib/postgresql/*/bin});" \
            "install the packages postgresql-15 and postgresql-15-orafce, e.g. with ./run build"
    fi
}

# The server objects need the Oracle-compatibility extension of the same
# server version; without it every install fails, so say so before starting.
check_orafce() {
    local version
    case "$BINDIR" in
        /usr/lib/postgresql/*/bin) version=${BINDIR#/usr/lib/postgresql/} version=${version%/bin} ;;
        *) return 0 ;;
    esac
    [ -f "/usr/share/postgresql/$version/extension/orafce.control" ] ||
        die "the extension orafce for PostgreSQL $version is not installed;" \
            "install the package postgresql-$version-orafce, e.g. with ./run build"
}

# Runs a command as the cluster's owner.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$PG_USER" -- "$@"
    else
        "$@"
    fi
}

set_paths() {
    [ -n "${1:-}" ] || usage
    case "$1" in
        /*) DIR=$1 ;;
        *) DIR=$PWD/$1 ;;
    esac
    SOCKET=$DIR/socket
    # Where the server's files really are: DIR itself, or a folder in /tmp that
    # DIR links to (see place_cluster).
    DATA=$(readlink -m "$DIR/data")
    SERVER_SOCKET=$(readlink -m "$SOCKET")
    LOGFILE=$(readlink -m "$DIR/server.log")
    ENVFILE=$DIR/cluster.env
}

is_running() {
    [ -f "$DATA/PG_VERSION" ] && as_owner "$BINDIR/pg_ctl" -D "$DATA" status >/dev/null 2>&1
}

cmd_stop() {
    set_paths "$@"
    [ -f "$DATA/PG_VERSION" ] || return 0
    find_bindir
    if is_running; then
        as_owner "$BINDIR/pg_ctl" -D "$DATA" -m fast -w -t 30 stop >/dev/null
    fi
}

# Makes the folders of a fresh cluster, owned by the server's user. Root's
# folders are often closed to other users (a clone under /root): when that
# user cannot reach DIR, the cluster goes to a private folder in /tmp and
# DIR/data, DIR/socket and DIR/server.log link to it; the next start removes it.
place_cluster() {
    mkdir -p "$DIR"
    if [ "$(id -u)" -ne 0 ]; then
        mkdir -p "$SOCKET"
        return
    fi
    chown "$PG_USER:" "$DIR"
    chmod 0755 "$DIR"
    if ! as_owner test -w "$DIR" -a -x "$DIR"; then
        local base
        base=$(mktemp -d /tmp/sumario-pg.XXXXXX)
        chown "$PG_USER:" "$base"
        chmod 0755 "$base"
        ln -s "$base/data" "$DIR/data"
        ln -s "$base/socket" "$SOCKET"
        ln -s "$base/server.log" "$DIR/server.log"
        set_paths "$DIR"
    fi
    mkdir -p "$SERVER_SOCKET"
    chown "$PG_USER:" "$SERVER_SOCKET"
    chmod 0755 "$SERVER_SOCKET"
}

# A TCP port nobody listens on now (the kernel's pick).
free_port() {
    python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

# Waits until the server accepts connections on its socket.
wait_ready() {
    local i
    for i in $(seq 1 100); do
        if "$BINDIR/pg_isready" -q -h "$SOCKET" -p "$1" -U "$PG_USER"; then
            return 0
        fi
        sleep 0.1
    done
    die "the server does not accept connections; see $LOGFILE"
}

cmd_start() {
    set_paths "${1:-}"
    shift
    local tcp=0
    while (($#)); do
        case "$1" in
            --tcp) tcp=1; shift ;;
            *) usage ;;
        esac
    done
    find_bindir
    check_orafce
    local port=${PGPORT:-}
    [ -n "$port" ] || ((tcp)) || port=5432
    [ -z "$port" ] || [[ $port =~ ^[0-9]+$ ]] || die "PGPORT is not a port number: $port"
    # The kernel's limit on a socket's path, 107 bytes, counting the file name.
    local socket_file=$SOCKET/.s.PGSQL.${port:-65535}
    if ((${#socket_file} > 107)); then
        die "the socket path $socket_file is longer than the system allows (107 bytes); choose a shorter DIR"
    fi
    if [ "$(id -u)" -eq 0 ] && ! id -u "$PG_USER" >/dev/null 2>&1; then
        die "the system user '$PG_USER' is missing; it comes with the postgresql-15 package"
    fi

    # A cluster left behind by an earlier run goes first: every start is fresh.
    if [ -f "$DATA/PG_VERSION" ]; then
        is_running && as_owner "$BINDIR/pg_ctl" -D "$DATA" -m immediate -w -t 30 stop >/dev/null
        rm -rf "$DATA"
    elif [ -e "$DATA" ]; then
        die "$DATA exists and is not a cluster; not touching it"
    fi
    rm -rf "$SERVER_SOCKET" "$LOGFILE"
    case "$DATA" in
        /tmp/sumario-pg.*/data) rmdir "${DATA%/data}" 2>/dev/null || true ;;
    esac
    rm -f "$DIR/data" "$SOCKET" "$DIR/server.log" "$ENVFILE" "$DIR/pgpass"
    place_cluster

    local auth=(-A trust) password='' pwfile=''
    if ((tcp)); then
        password=$(od -An -N18 -tx1 /dev/urandom | tr -d ' \n')
        pwfile=$(mktemp /tmp/sumario-pg-pw.XXXXXX)
        printf '%s\n' "$password" >"$pwfile"
        [ "$(id -u)" -ne 0 ] || chown "$PG_USER:" "$pwfile"
        auth=(-A scram-sha-256 --pwfile="$pwfile")
    fi
    local status=0
    as_owner "$BINDIR/initdb" -D "$DATA" -U "$PG_USER" -E UTF8 --locale=C.UTF-8 \
        "${auth[@]}" --no-sync >"$DIR/initdb.log" 2>&1 || status=$?
    [ -z "$pwfile" ] || rm -f "$pwfile"
    ((status == 0)) || die "initdb failed; see $DIR/initdb.log"
    # The server's zone is the run's (TZ), the users' zone unless told.
    local zone=${TZ:-}
    zone=${zone#:}
    [ -n "$zone" ] && [ -f "/usr/share/zoneinfo/$zone" ] || zone=America/Sao_Paulo
    local listen=''
    ((tcp)) && listen=127.0.0.1
    # Settings of a throwaway cluster: socket only (or the loopback address),
    # no durability. The port is in a file of its own, written at each try.
    cat >>"$DATA/postgresql.conf" <<EOF

# pgcluster.sh
listen_addresses = '$listen'
include = 'port.conf'
unix_socket_directories = '$SERVER_SOCKET'
unix_socket_permissions = 0777
fsync = off
synchronous_commit = off
full_page_writes = off
TimeZone = '$zone'
log_timezone = '$zone'
EOF
    # A free port may be taken before the server binds it (another test run
    # on the machine): then another one is tried.
    local try chosen
    for try in 1 2 3 4 5; do
        chosen=${port:-$(free_port)}
        echo "port = $chosen" | as_owner tee "$DATA/port.conf" >/dev/null
        if as_owner "$BINDIR/pg_ctl" -D "$DATA" -l "$LOGFILE" -w -t 30 start >/dev/null; then
            break
        fi
        if [ -n "$port" ] || ((try == 5)); then
            tail -n 20 "$LOGFILE" >&2 2>/dev/null || true
            die "the server did not start; see $LOGFILE"
        fi
    done
    port=$chosen
    wait_ready "$port"
    if ((tcp)); then
        # Socket connections match the host name localhost.
        (umask 077
         printf '127.0.0.1:%s:*:%s:%s\nlocalhost:%s:*:%s:%s\n' "$port" "$PG_USER" "$password" \
             "$port" "$PG_USER" "$password" >"$DIR/pgpass")
        printf 'PGHOST=127.0.0.1\nPGPORT=%q\nPGPASSFILE=%q\nexport PGHOST PGPORT PGPASSFILE\n' \
            "$port" "$DIR/pgpass" >"$ENVFILE"
    else
        printf 'PGHOST=%q\nPGPORT=%q\nexport PGHOST PGPORT\n' "$SOCKET" "$port" >"$ENVFILE"
    fi
    chmod 0644 "$ENVFILE"
    cat "$ENVFILE"
}

# Starts again a cluster that an earlier start made, with what it holds.
cmd_resume() {
    set_paths "$@"
    find_bindir
    [ -f "$DATA/PG_VERSION" ] && [ -f "$ENVFILE" ] || die "no cluster was started in $DIR"
    read_env
    if ! is_running &&
        ! as_owner "$BINDIR/pg_ctl" -D "$DATA" -l "$LOGFILE" -w -t 30 start >/dev/null; then
        tail -n 20 "$LOGFILE" >&2 2>/dev/null || true
        die "the server did not start; see $LOGFILE"
    fi
    wait_ready "$PGPORT"
    cat "$ENVFILE"
}

read_env() {
    [ -f "$ENVFILE" ] || die "no cluster was started in $DIR"
    # shellcheck source=/dev/null
    . "$ENVFILE"
}

cmd_createdb() {
    set_paths "$@"
    local name=${2:-}
    local template=${3:-}
    [ -n "$name" ] || usage
    find_bindir
    read_env
    local args=(-h "$PGHOST" -p "$PGPORT" -U "$PG_USER")
    [ -z "$template" ] || args+=(-T "$template")
    "$BINDIR/createdb" "${args[@]}" "$name"
}

cmd_psql() {
    set_paths "$@"
    shift
    find_bindir
    read_env
    "$BINDIR/psql" -X -v ON_ERROR_STOP=1 -h "$PGHOST" -p "$PGPORT" -U "$PG_USER" "$@"
}

cmd_env() {
    set_paths "$@"
    read_env
    cat "$ENVFILE"
}

command=${1:-}
shift || true
case "$command" in
    start) cmd_start "$@" ;;
    resume) cmd_resume "$@" ;;
    stop) cmd_stop "$@" ;;
    createdb) cmd_createdb "$@" ;;
    env) cmd_env "$@" ;;
    psql) cmd_psql "$@" ;;
    *) usage ;;
esac
