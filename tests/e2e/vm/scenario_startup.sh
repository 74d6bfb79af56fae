# Start-up: without a pad the headless driver publishes no virtual gamepad; then it finds
# the pad that is already plugged in, and the pad receives the fourteen start-up packets in
# order, exactly once, and the virtual gamepad appears; SIGTERM then stops it.
scenario_startup() {
    d=$1
    garvish_start "$d"
    sleep 3
    garvish_alive || fail "garvish exited without a pad"
    ! event_node "XBox One Controller" > /dev/null ||
        fail "a virtual gamepad was published without a pad"
    garvish_stop
    mv "$d/garvish.out" "$d/garvish-without-pad.out"
    start_pad_and_driver "$d" || return
    wait_until 10 event_node "XBox One Controller" > /dev/null ||
        fail "no virtual gamepad once the pad was found"
    sleep 2  # anything sent twice would arrive in this time
    grep ' out ep=1 ' "$d/pad.log" | sed 's/^.* out ep=1 len=[0-9]* //' > "$d/received.txt"
    # Bytes 6 to 9 of the last packet are left to the driver.
    awk 'NR == 14 { $7 = $8 = $9 = $10 = ".." } { print }' "$d/received.txt" > "$d/compared.txt"
    if ! diff /e2e/startup-packets.txt "$d/compared.txt" > "$d/difference.txt"; then
        fail "start-up packets differ from the expected fourteen (see difference.txt)"
    fi
    garvish_alive || fail "garvish exited"
    grep -q "device is connected" "$d/garvish.out" || fail "no \"device is connected\" trace"
    # SIGTERM while the read is outstanding: the read is cancelled and the driver ends cleanly.
    started=$(date +%s)
    garvish_stop
    note "garvish after SIGTERM with its read outstanding: status $GARVISH_STATUS after $(($(date +%s) - started)) s"
    [ "$GARVISH_STATUS" = 0 ] || fail "garvish exited with status $GARVISH_STATUS on SIGTERM (124: still running after 5 s)"
}
