#!/bin/sh
# Runs a test on the X server in $DISPLAY with a window manager (openbox) and, where one is
# installed, a system tray (trayer), as on a desktop; both end with the test.
set -u
openbox >/dev/null 2>&1 &
wm=$!
tray=
if command -v trayer >/dev/null 2>&1; then
    trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel \
        --height 24 >/dev/null 2>&1 &
    tray=$!
fi
# Give them a moment to take the screen's selections.
sleep 1
"$@"
status=$?
kill $wm ${tray:+$tray} 2>/dev/null
wait 2>/dev/null
exit $status
