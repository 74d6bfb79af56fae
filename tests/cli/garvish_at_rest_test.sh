#!/bin/sh
# garvish --headless at rest wakes no thread: as the driver and the mapper, the driver alone
# and the mapper alone, once started and with nothing happening, the process makes no
# context switch over a few seconds (a timer or a poll would make at least one a second).
# No controller needs to be present.
set -u
bin=$1
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config"

# Every thread's context switches, voluntary or not, so far.
context_switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/ctxt_switches:/ { total += $2 } END { print total + 0 }'
}

for args in "--headless" "--headless --driver-only" "--headless --mapper-only"; do
    # No display: the desktop's services that are missing must not be polled for either.
    env -u DISPLAY -u WAYLAND_DISPLAY "$bin" $args >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    # Start-up, and whatever it sets going, is over within a moment.
    sleep 2
    kill -0 $pid 2>/dev/null || { echo "$args: garvish ended"; cat "$tmp/err"; exit 1; }
    before=$(context_switches $pid)
    sleep 3
    after=$(context_switches $pid)
    kill -s TERM $pid
    wait $pid
    pid=
    if [ "$after" -ne "$before" ]; then
        echo "$args: $((after - before)) context switches in 3 s at rest"; exit 1
    fi
    echo "ok: $args: no wake-up in 3 s"
done
