#!/bin/sh
# garvish's window as a native Wayland client in a real sway session, as read through AT-SPI
# on a private session bus: the View menu's Show Pointer Marker item is off and says why, and
# --pointer-marker leaves it off; the mapping list opens under its button; with no tray in
# the session no tray item is made; at scale 2 on a 1280x800 output nothing needs scrolling
# sideways. Status 77 (skipped) without Qt's Wayland plugin or
# the AT-SPI client.
#   sway_window_test.sh GARVISH
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "$*"; echo "--- garvish's output:"; cat "$tmp/err" 2>/dev/null; exit 1; }
plugin=$(find /usr/lib/*/qt6/plugins/platforms -name 'libqwayland-generic.so' 2>/dev/null | head -1)
if [ -z "$plugin" ] || [ ! -d /usr/lib/python3/dist-packages/pyatspi ]; then
    echo "no Qt Wayland plugin or no pyatspi here (skipped)"
    exit 77
fi
# 1280x800 at scale 2: a window of 640x400 logical pixels.
sway_config='output HEADLESS-1 mode 1280x800 scale 2'
. "$here/sway_session.sh"
export XDG_CONFIG_HOME="$tmp/config"
export QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
dbus-run-session -- sh -c '
    "$1" --mapper-only --pointer-marker >"$2/out" 2>"$2/err" &
    pid=$!
    /usr/bin/python3 "$3/sway_window_probe.py" "$3/../gui"
    status=$?
    kill $pid 2>/dev/null
    exit $status' sh "$bin" "$tmp" "$here" || fail "the window in sway"
# No tray in this session: no tray item is made, so Qt's X11 tray code says nothing.
grep -q 'systemTray' "$tmp/err" && fail "a tray item was made where there is no tray"
echo ok
