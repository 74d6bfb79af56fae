#!/bin/sh
# garvish's windows through AT-SPI, as a screen reader or a test driving them from outside
# sees them: a private session bus, garvish with Qt's accessibility bridge, and a Python
# AT-SPI client (atspi_windows.py, or the PROBE given, which gets garvish's pid). Status 77
# (skipped) where garvish shows its device-rules alert instead of its windows.
#   atspi_windows_test.sh GARVISH [PROBE [OPTION...]]
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
probe=${2:-atspi_windows.py}
shift $(( $# < 2 ? $# : 2 ))
tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# Qt bridges to AT-SPI when a screen reader asks for it; here the client does.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$tmp"' EXIT
QT_QPA_PLATFORM=xcb "$bin" "$@" >"$tmp/out" 2>"$tmp/err" &
pid=$!
# Debian's pyatspi belongs to the system's Python.
/usr/bin/python3 "$here/$probe" $pid
status=$?
[ $status -eq 0 ] || [ $status -eq 77 ] || cat "$tmp/err"
exit $status
