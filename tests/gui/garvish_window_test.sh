#!/bin/sh
# garvish on a real X server with a window manager and a tray: the first start opens one
# window, the mapper's, whole on the screen; a second start hands over (status 0) and
# brings the window back and ends the launch its startup id names; one process stays; closing the window under the XEmbed tray
# leaves the application in the tray; SIGTERM ends it cleanly. Status 77 (skipped) where
# the device rules are not installed, since garvish then shows its rules alert instead.
set -u
bin=$1
watch=$2  # garvish-test-startup-watch
. "$(dirname "$0")/garvish_x_session.sh"
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
# The mapper's window, not the tray items' small windows of the same name.
window_id() {
    for w in $(xdotool search --onlyvisible --name '^Garvish$' 2>/dev/null); do
        [ "$(xwininfo -id "$w" | awk '/Width:/ {print $NF}')" -gt 100 ] && echo "$w" && return
    done
}
has_window() { [ -n "$(window_id)" ]; }
is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG; }
settings() { cat "$XDG_CONFIG_HOME/garvish/defaults.json" 2>/dev/null; }

QT_QPA_PLATFORM=xcb "$bin" >"$tmp/out" 2>"$tmp/err" &
pid=$!
wait_for 200 has_window || fail "no window within 20 s"
win=$(window_id)
if is_dialog "$win"; then
    echo "the device rules are not installed here: garvish shows its rules alert (skipped)"
    exit 77
fi
# One window: the controller's settings wait until asked for (or a controller connects).
sleep 1
[ -z "$(visible '^XBox One Controller')" ] || fail "the settings window opened at the start too"
# Whole on the screen, its frame included.
eval "$(xdotool getdisplaygeometry --shell | sed 's/^/SCREEN_/')"
eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print "X=" $NF}
    /Absolute upper-left Y/ {print "Y=" $NF} /Width:/ {print "W=" $NF} /Height:/ {print "H=" $NF}')"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + W)) -le "$SCREEN_WIDTH" ] &&
    [ $((Y + H)) -le "$SCREEN_HEIGHT" ] ||
    fail "the window at ${X},${Y} ${W}x${H} is not whole on the ${SCREEN_WIDTH}x${SCREEN_HEIGHT} screen"

# A second start: hands over and exits 0; the window comes back from minimized.
xdotool windowminimize "$win"
wait_for 50 sh -c "! xdotool search --onlyvisible --name '^Garvish\$' | grep -qx '$win'" ||
    fail "the window did not minimize"
# It came from a launcher with a startup id: the running garvish ends that launch.
"$watch" 10 >"$tmp/launch" &
watcher=$!
wait_for 50 grep -q watching "$tmp/launch" || fail "the startup watch did not start"
DESKTOP_STARTUP_ID="launcher-1-host-garvish-0_TIME0" QT_QPA_PLATFORM=xcb "$bin" \
    >"$tmp/out2" 2>"$tmp/err2"
[ $? -eq 0 ] || fail "the second start exited with $?"
wait_for 50 has_window || fail "the second start did not bring the window back"
kill -0 $pid 2>/dev/null || fail "the first garvish ended"
wait $watcher || fail "the launch was not ended: $(cat "$tmp/launch")"
grep -qx 'remove: ID="launcher-1-host-garvish-0_TIME0"' "$tmp/launch" ||
    fail "the launch was ended as: $(cat "$tmp/launch")"

# Closing the window with the tray's own small windows about: the mapper lives in the tray.
if command -v trayer >/dev/null 2>&1; then
    # The window manager's close (Alt+F4 in openbox), as a user closes a window.
    xdotool windowactivate --sync "$(window_id)" key --clearmodifiers alt+F4
    in_tray() { settings | grep -q '"hidden in status item": *true'; }
    wait_for 50 in_tray || fail "closing the window did not leave the mapper in the tray: $(settings)"
    kill -0 $pid 2>/dev/null || fail "closing the window ended garvish"
fi

stop
echo ok
