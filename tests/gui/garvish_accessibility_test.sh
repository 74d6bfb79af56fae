#!/bin/sh
# garvish's mapping list as assistive technology sees it: on a private session bus with the
# AT-SPI registry, the probe finds and presses the mapping button and reads the list and the
# Mappings menu. Status 77 (skipped) where the device rules are not installed.
set -u
bin=$1
probe=$2
tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
pid=
bus=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; [ -n "$bus" ] && kill $bus 2>/dev/null; rm -rf "$tmp"' EXIT
for launcher in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$launcher" ] && break
done
"$launcher" --launch-immediately >/dev/null 2>&1 &
bus=$!
sleep 1
for n in Racing Flying; do
    printf '{"name": "%s", "entries": {}}\n' "$n" >"$tmp/$n.garvish"
done
"$bin" "$tmp/Racing.garvish" "$tmp/Flying.garvish" >"$tmp/out" 2>"$tmp/err" &
pid=$!
sleep 3
# The rules alert is a dialog; the mapper's window of the same title is not.
for w in $(xdotool search --onlyvisible --name '^Garvish$' 2>/dev/null); do
    if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG; then
        echo "the device rules are not installed here: garvish shows its alert (skipped)"
        exit 77
    fi
done
/usr/bin/python3 "$probe" "(default)" Racing Flying
status=$?
kill -TERM $pid
wait $pid
pid=
exit $status
