# Hostile device: reads of every length from 1 to 64 with random bytes, in random order and
# many rounds, then an empty one. The driver survives, the virtual gamepad never leaves the
# ranges it announced, and the driver still stops cleanly on SIGTERM.
scenario_hostile() {
    d=$1
    start_pad_and_driver "$d" || return
    node=$(event_node "XBox One Controller") || { fail "no virtual gamepad"; return; }
    evtest_start "$node" "$d/evtest.txt"
    pad "pace 2"
    pad "hostile 20261215 6"
    pad "read"
    wait_until 240 pad_has_at_least "in len=0" 1 || fail "the driver stopped reading early"
    sleep 1
    evtest_stop
    garvish_alive || { fail "garvish died on hostile reads"; return; }
    event_node "XBox One Controller" > /dev/null || fail "the virtual gamepad disappeared"
    echo "reads delivered: $(grep -c ' in len=' "$d/pad.log")"
    awk -f /e2e/check_ranges.awk "$d/evtest.txt" > "$d/ranges.txt" 2>&1 ||
        fail "$(tail -n 1 "$d/ranges.txt")"
    garvish_stop
    [ "$GARVISH_STATUS" = 0 ] || fail "garvish exited with status $GARVISH_STATUS on SIGTERM"
    # The trace is long; keep its end only.
    tail -n 40 "$d/garvish.out" > "$d/garvish.out.tail" && rm "$d/garvish.out"
}
