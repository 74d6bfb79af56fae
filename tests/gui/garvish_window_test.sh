#!/bin/sh
# garvish on a real X server with a window manager: its window appears, a second start
# hands over (status 0) and brings the window back, one process stays, and SIGTERM ends
# it cleanly. Status 77 (skipped) where the device rules are not installed, since garvish
# then shows its rules alert instead of the window.
set -u
bin=$1
. "$(dirname "$0")/garvish_x_session.sh"
window_id() { xdotool search --onlyvisible --name '^XBox One Controller' 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_id)" ]; }
has_alert() { xdotool search --onlyvisible --name '^Garvish$' >/dev/null 2>&1; }

QT_QPA_PLATFORM=xcb "$bin" >"$tmp/out" 2>"$tmp/err" &
pid=$!
wait_for 200 sh -c 'xdotool search --onlyvisible --name "^XBox One Controller" >/dev/null 2>&1 ||
                    xdotool search --onlyvisible --name "^Garvish$" >/dev/null 2>&1' ||
    fail "no window within 20 s"
if ! has_window && has_alert; then
    echo "the device rules are not installed here: garvish shows its alert (skipped)"
    exit 77
fi
win=$(window_id)

# A second start: hands over and exits 0; the window comes back from minimized.
xdotool windowminimize "$win"
wait_for 50 sh -c "! xdotool search --onlyvisible --name '^XBox One Controller' | grep -q ." ||
    fail "the window did not minimize"
QT_QPA_PLATFORM=xcb "$bin" >"$tmp/out2" 2>"$tmp/err2"
[ $? -eq 0 ] || fail "the second start exited with $?"
wait_for 50 has_window || fail "the second start did not bring the window back"
kill -0 $pid 2>/dev/null || fail "the first garvish ended"

stop
echo ok
