#!/bin/sh
# garvish --mapper-only at rest on a real X server with a window manager and a tray host:
# no wake-up in any windowed state (garvish_at_rest.py drives them). Status 77 (skipped)
# where garvish shows its device-rules alert instead of its windows, or no tray host runs.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$tmp"' EXIT
for tool in trayer xdotool; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "no $tool here: closing to the tray cannot be tried (skipped)"
        exit 77
    fi
done
QT_QPA_PLATFORM=xcb "$bin" --mapper-only >"$tmp/out" 2>"$tmp/err" &
pid=$!
/usr/bin/python3 "$here/garvish_at_rest.py" $pid
status=$?
[ $status -eq 0 ] || [ $status -eq 77 ] || cat "$tmp/err"
exit $status
