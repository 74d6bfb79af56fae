#!/bin/sh
# garvish --mapper-only on a real X server: the mapper's window appears and the controller's
# does not, no rules alert comes up, the driver writes no trace and holds no USB device, and
# SIGTERM ends it cleanly.
set -u
bin=$1
tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }
wait_for() {  # wait_for TENTHS COMMAND...: until the command succeeds
    n=$1; shift
    while [ "$n" -gt 0 ]; do "$@" && return 0; sleep 0.1; n=$((n - 1)); done
    return 1
}
windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
has_window() { [ "$(windows '^Garvish$')" -ge 1 ]; }

QT_QPA_PLATFORM=xcb "$bin" --mapper-only >"$tmp/out" 2>"$tmp/err" &
pid=$!
wait_for 300 has_window || fail "no window within 30 s"
# Let a driver, had one started, get to its device and its window.
sleep 2
kill -0 $pid 2>/dev/null || fail "garvish ended"
[ "$(windows '^Garvish$')" -eq 1 ] || fail "a second Garvish window (an alert?)"
[ "$(windows '^XBox One Controller')" -eq 0 ] || fail "the controller's window is shown"
# The driver's start-up writes its trace, the controller's ids or a line holding one space.
[ -s "$tmp/out" ] && fail "the driver started: $(cat "$tmp/out")"
ls -l /proc/$pid/fd 2>/dev/null | grep -q '/dev/bus/usb' && fail "a USB device is open"

kill -TERM $pid
wait $pid
status=$?
pid=
[ $status -eq 0 ] || fail "status $status after SIGTERM"
echo ok
