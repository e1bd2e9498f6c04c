#!/usr/bin/env bash
# Starts an X server of its own (Xvfb, on a display number it picks itself and with a cookie of
# its own, so that other virtual displays on the machine do not get in the way), starts the given
# command on it, waits for its visible window whose title carries the version, closes that window
# as a window manager does, and checks that the program then ends with status 0. Prints the
# window's title.
#
#   check_window.sh <version> <command> [<argument>...]
set -euo pipefail

version=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

scratch=$(mktemp -d)
server=
program=
# shellcheck disable=SC2317  # run by the trap
cleanup() {
    [[ -z $program ]] || kill "$program" 2>/dev/null || true
    [[ -z $server ]] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; } || true
    rm -rf "$scratch"
}
trap cleanup EXIT

export XAUTHORITY=$scratch/Xauthority
cookie=$(mcookie)
# The server takes every cookie of its -auth file; the clients look for their display's.
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
mkfifo "$scratch/display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 1280x1024x24 \
    3>"$scratch/display" 2>"$scratch/Xvfb.log" &
server=$!
display=
read -r -t 120 display <"$scratch/display" || true
if [[ ! $display =~ ^[0-9]+$ ]]; then
    echo "FAIL: Xvfb did not start:" >&2
    cat "$scratch/Xvfb.log" >&2
    exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$display" . "$cookie"
export DISPLAY=:$display

# The version as a regular expression for xdotool (the dots literal).
pattern="v${version//./\\.}"

"$@" &
program=$!

window=
for _ in $(seq 600); do
    if ! kill -0 "$program" 2>/dev/null; then
        status=0
        wait "$program" || status=$?
        program=
        echo "FAIL: '$*' ended (status $status) before showing a window titled with v$version" >&2
        exit 1
    fi
    window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1) || true
    [[ -z $window ]] || break
    sleep 0.1
done
if [[ -z $window ]]; then
    echo "FAIL: no visible window titled with v$version appeared; the windows there are:" >&2
    xdotool search --onlyvisible --name '.' getwindowname %@ >&2 || true
    exit 1
fi
title=$(xdotool getwindowname "$window")
echo "$title"

"$here/close_window.py" "$window"
for _ in $(seq 600); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
    echo "FAIL: the program still runs after its window was closed" >&2
    exit 1
fi
status=0
wait "$program" || status=$?
program=
if ((status != 0)); then
    echo "FAIL: the program ended with status $status after its window was closed" >&2
    exit 1
fi
