#!/bin/sh
# SIGTERM ends garvish from its first line, also before its main loop runs: here while it
# waits on a running garvish that does not answer (a stopped one). It must end at once, as
# the signal's default action does, instead of waiting out the hand-over.
set -u
bin=$1
probe=$2
tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
primary=
trap '[ -n "$primary" ] && kill -CONT $primary && kill $primary; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }

"$probe" "$XDG_RUNTIME_DIR" >"$tmp/primary" 2>/dev/null &
primary=$!
n=50
until grep -q '^primary$' "$tmp/primary"; do
    n=$((n - 1)); [ $n -gt 0 ] || fail "the stand-in primary did not start"; sleep 0.1
done
kill -STOP $primary

"$bin" >/dev/null 2>"$tmp/err" &
pid=$!
sleep 1
kill -0 $pid 2>/dev/null || fail "garvish ended before the signal"
sent=$(date +%s%N)
kill -TERM $pid
wait $pid
status=$?
ms=$((($(date +%s%N) - sent) / 1000000))
[ $status -eq 143 ] || fail "status $status after SIGTERM, expected 143 (ended by the signal)"
[ $ms -lt 1500 ] || fail "ended $ms ms after SIGTERM"
echo ok
