#!/bin/sh
# garvish --mapper-only on a real X server: the mapper's window appears and the controller's
# does not, no rules alert comes up, the driver writes no trace and holds no USB device, and
# SIGTERM ends it cleanly.
set -u
bin=$1
. "$(dirname "$0")/garvish_x_session.sh"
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

stop
echo ok
