#!/bin/sh
# garvish --mapper-only at rest on a real X server with a window manager and a tray host:
# no wake-up in any windowed state (garvish_at_rest.py drives them). Status 77 (skipped)
# where garvish shows its device-rules alert instead of its windows, or no tray host runs.
set -u
here=$(cd "$(dirname "$0")" && pwd)
for tool in trayer xdotool; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "no $tool here: closing to the tray cannot be tried (skipped)"
        exit 77
    fi
done
exec sh "$here/atspi_windows_test.sh" "$1" garvish_at_rest.py --mapper-only
