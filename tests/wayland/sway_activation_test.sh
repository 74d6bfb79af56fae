#!/bin/sh
# A later start brings garvish's window to the front in a real sway session with the
# activation token its launcher gave it, and closing the window where there is no tray (no
# bar, so no tray) keeps garvish running, says so once, and the next start brings the window
# back. sway is set to focus windows on activation, as its users who want that set it.
# Status 77 (skipped) without Qt's Wayland plugin.
#   sway_activation_test.sh GARVISH TEST_TOPLEVEL
set -u
bin=$1
toplevel=$2
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "$*"; echo "--- garvish's output:"; cat "$tmp/err" 2>/dev/null; exit 1; }
plugin=$(find /usr/lib/*/qt6/plugins/platforms -name 'libqwayland-generic.so' 2>/dev/null | head -1)
if [ -z "$plugin" ]; then
    echo "no Qt Wayland plugin here (skipped)"
    exit 77
fi
sway_config='focus_on_window_activation focus'
. "$here/sway_session.sh"
export XDG_CONFIG_HOME="$tmp/config"
export QT_QPA_PLATFORM=wayland

# The windows' titles as sway has them, a line each: TITLE, then "focused" for the one with
# the keyboard.
windows() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("type") in ("con", "floating_con") and node.get("pid"):
        print(node.get("name"), "focused" if node.get("focused") else "")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
wait_for() {  # DESCRIPTION PATTERN [absent]: until a line of windows() matches (or none)
    tries=0
    while :; do
        if windows | grep -Eq "$2"; then [ "${3:-}" != absent ] && return; else
            [ "${3:-}" = absent ] && return; fi
        tries=$((tries + 1))
        [ $tries -gt 100 ] && { windows; fail "$1"; }
        sleep 0.1
    done
}
wait_for_none() { wait_for "$1" "$2" absent; }
# A window of another application, in front, with a token for the next start.
other_in_front() {
    "$toplevel" other "$1" --token >"$tmp/token" &
    pids="$pids $!"
    wait_for "the other window in front" "^$1 focused"
    tries=0
    until [ -s "$tmp/token" ]; do
        tries=$((tries + 1))
        [ $tries -gt 50 ] && fail "no activation token from sway"
        sleep 0.1
    done
}
second_start() {  # TOKEN: a later start, with or without a token, ends at once
    if [ -n "$1" ]; then
        XDG_ACTIVATION_TOKEN=$1 "$bin" --mapper-only >>"$tmp/out" 2>>"$tmp/err"
    else
        env -u XDG_ACTIVATION_TOKEN "$bin" --mapper-only >>"$tmp/out" 2>>"$tmp/err"
    fi || fail "the later start failed"
}

"$bin" --mapper-only >"$tmp/out" 2>"$tmp/err" &
garvish=$!
main="^Garvish (focused)?$"  # the main window, not the notice
pids="$pids $garvish"
wait_for "garvish's window" "^Garvish focused"

# Shown but behind: a start without a token may not take the keyboard, one with it does.
other_in_front First
second_start ""
sleep 0.5
windows | grep -q "^First focused" || { windows; fail "a start without a token took the front"; }
second_start "$(cat "$tmp/token")"
wait_for "the window in front with the token" "^Garvish focused"
echo "ok: a later start brings the window to the front with its token"

# Closed with no tray: garvish says once how to get the window back, and keeps running.
swaymsg '[title="^Garvish$"] kill' >/dev/null
wait_for "the notice at the first close" "Keeps Running"
wait_for_none "the window to close" "$main"
swaymsg '[title="Keeps Running"] kill' >/dev/null
wait_for_none "the notice to close" "Keeps Running"
sleep 0.5
kill -0 $garvish 2>/dev/null || fail "garvish ended when its window closed"
windows | grep -Eq "$main" && fail "the closed window is still there"
echo "ok: closing the window keeps garvish running and says how to get it back"

other_in_front Second
second_start "$(cat "$tmp/token")"
wait_for "the closed window back in front" "^Garvish focused"
echo "ok: a later start brings the closed window back"

# The second close says nothing more.
swaymsg '[title="^Garvish$"] kill' >/dev/null
wait_for_none "the window to close again" "$main"
sleep 0.5
windows | grep -q "Keeps Running" && fail "the notice came again"
kill -0 $garvish 2>/dev/null || fail "garvish ended at the second close"
echo ok
