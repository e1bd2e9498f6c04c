#!/usr/bin/env bash
# Starts and stops the PostgreSQL server that the tests use: loopback only, in a temporary folder,
# password authentication over TCP for one test role, so that a wrong password really fails.
#
#   pgserver.sh start <state dir>   writes <state dir>/server.env (host, port, user, password)
#   pgserver.sh stop <state dir>    stops the server and removes its folder and server.env
#
# PostgreSQL refuses to run as root: as root the server runs as the postgres user.
set -euo pipefail

usage="usage: pgserver.sh start|stop <state dir>"
action=${1:?$usage}
state=${2:?$usage}
env_file=$state/server.env
run_file=$state/run-dir
role=ozm_test

fail() {
    echo "pgserver: $*" >&2
    exit 1
}

# The newest installed server's binaries.
find_bin_dir() {
    local dir
    for dir in $(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V -r); do
        if [[ -x $dir/initdb && -x $dir/pg_ctl ]]; then
            echo "$dir"
            return
        fi
    done
    fail "no PostgreSQL server found in /usr/lib/postgresql/*/bin (Debian package postgresql)"
}

if [[ $(id -u) == 0 ]]; then
    server_user=postgres
    id -u "$server_user" >/dev/null 2>&1 || fail "running as root, but there is no postgres user to run the server"
    as_server_user() { runuser -u "$server_user" -- "$@"; }
else
    server_user=$(id -un)
    as_server_user() { "$@"; }
fi

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

stop_server() {
    [[ -f $run_file ]] || return 0
    local run_dir bin_dir
    run_dir=$(sed -n 1p "$run_file")
    bin_dir=$(sed -n 2p "$run_file")
    if [[ -f $run_dir/data/postmaster.pid ]]; then
        as_server_user "$bin_dir/pg_ctl" -D "$run_dir/data" -m fast -w stop >/dev/null ||
            echo "pgserver: could not stop the server in $run_dir" >&2
    fi
    rm -rf -- "$run_dir"
    rm -f -- "$run_file" "$env_file"
}

start_server() {
    local bin_dir run_dir port password started=0
    bin_dir=$(find_bin_dir)
    mkdir -p "$state"
    stop_server # leftovers of an earlier run that did not stop

    run_dir=$(mktemp -d /tmp/ozm-pg.XXXXXX)
    chmod 700 "$run_dir"
    [[ $server_user == "$(id -un)" ]] || chown "$server_user:" "$run_dir"
    printf '%s\n%s\n' "$run_dir" "$bin_dir" >"$run_file"

    as_server_user "$bin_dir/initdb" -D "$run_dir/data" -U "$server_user" -E UTF8 --locale=C.UTF-8 \
        --auth-local=peer --auth-host=reject --no-sync --no-instructions >"$run_dir/initdb.log" 2>&1 ||
        fail "initdb failed: $(cat "$run_dir/initdb.log")"
    # The superuser only over the private socket; everyone else only with a password over loopback.
    printf '%s\n' 'local all all peer' 'host all all 127.0.0.1/32 scram-sha-256' |
        as_server_user tee "$run_dir/data/pg_hba.conf" >/dev/null

    for _ in 1 2 3 4 5 6 7 8; do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        port_in_use "$port" && continue
        if as_server_user "$bin_dir/pg_ctl" -D "$run_dir/data" -l "$run_dir/server.log" -w -t 60 \
            -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$run_dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
            start >/dev/null; then
            started=1
            break
        fi
        grep -q -i 'could not bind\|address already in use' "$run_dir/server.log" ||
            fail "the server did not start: $(tail -n 20 "$run_dir/server.log")"
    done
    ((started)) || fail "no free port found for the server"

    password=$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
    # Through stdin, so that the password shows up in no process list.
    as_server_user "$bin_dir/psql" -X -q -v ON_ERROR_STOP=1 -h "$run_dir" -p "$port" -d postgres >/dev/null <<SQL ||
CREATE ROLE $role LOGIN CREATEDB PASSWORD '$password';
GRANT pg_signal_backend TO $role;
SQL
        fail "could not create the test role"

    (
        umask 077
        printf 'host=127.0.0.1\nport=%s\nuser=%s\npassword=%s\n' "$port" "$role" "$password" >"$env_file.tmp"
    )
    mv -- "$env_file.tmp" "$env_file"
    echo "pgserver: PostgreSQL $("$bin_dir/pg_ctl" --version | awk '{print $3}') on 127.0.0.1:$port, role $role"
}

case $action in
start) start_server ;;
stop) stop_server ;;
*) fail "$usage" ;;
esac
