# Hostile device: reads of every length from 1 to 64 with random bytes, in random order and
# many rounds, then an empty one. The driver survives, the virtual gamepad stays and never
# leaves the ranges it announced until the empty read (an unplugged pad) takes it away, and
# the driver still stops cleanly on SIGTERM.
HOSTILE_ROUNDS=6
scenario_hostile() {
    d=$1
    start_pad_and_driver "$d" || return
    wait_until 10 event_node "XBox One Controller" > /dev/null ||
        { fail "no virtual gamepad"; return; }
    node=$(event_node "XBox One Controller")
    evtest_start "$node" "$d/evtest.txt"
    pad "pace 2"
    pad "hostile 20261215 $HOSTILE_ROUNDS"
    wait_until 240 pad_has_at_least "in len=" $((HOSTILE_ROUNDS * 64)) ||
        fail "the driver stopped reading early"
    sleep 1
    garvish_alive || { fail "garvish died on hostile reads"; return; }
    event_node "XBox One Controller" > /dev/null || fail "the virtual gamepad disappeared"
    pad "read"
    wait_until 10 pad_has_at_least "in len=0" 1 || fail "the driver did not read the empty read"
    wait_until 10 sh -c '! grep -q "XBox One Controller" /sys/class/input/*/name' ||
        fail "the virtual gamepad is still there after the empty read"
    evtest_stop
    garvish_alive || { fail "garvish died on the empty read"; return; }
    echo "reads delivered: $(grep -c ' in len=' "$d/pad.log")"
    awk -f /e2e/check_ranges.awk "$d/evtest.txt" > "$d/ranges.txt" 2>&1 ||
        fail "$(tail -n 1 "$d/ranges.txt")"
    garvish_stop
    [ "$GARVISH_STATUS" = 0 ] || fail "garvish exited with status $GARVISH_STATUS on SIGTERM"
    # The trace is long; keep its end only.
    tail -n 40 "$d/garvish.out" > "$d/garvish.out.tail" && rm "$d/garvish.out"
}
