# Virtual gamepad: evtest finds "XBox One Controller" with 11 buttons (the guide button among
# them) and 8 absolute axes (the d-pad is a hat), and one report pressing A, moving the left stick and pulling the left
# trigger gives the matching events, the stick through its dead zone; a second report releases everything
# and puts the stick inside the dead zone.
scenario_gamepad() {
    d=$1
    start_pad_and_driver "$d" || return
    wait_until 10 event_node "XBox One Controller" > /dev/null ||
        { fail "no input device named \"XBox One Controller\""; return; }
    node=$(event_node "XBox One Controller")
    # A report at rest first, so that the events below are exactly what the next two change.
    pad "read 20 00 00 0e 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    wait_until 20 pad_has_at_least "in len=18" 1 || fail "the driver did not read the first report"
    sleep 1
    evtest_start "$node" "$d/evtest.txt"
    pad "pace 500"
    # A pressed, left trigger 1023, left stick x 16000 (0x3e80), y 0.
    pad "read 20 00 01 0e 10 00 ff 03 00 00 80 3e 00 00 00 00 00 00"
    # Everything released, left stick x 7000 (0x1b58): inside the 7849 dead zone.
    pad "read 20 00 02 0e 00 00 00 00 00 00 58 1b 00 00 00 00 00 00"
    wait_until 20 pad_has_at_least "in len=18" 3 || fail "the driver did not read both reports"
    sleep 1
    evtest_stop
    sent2=$(grep ' in len=18' "$d/pad.log" | awk 'NR == 3 { print $1 }')
    awk -v split_time="$sent2" -f /e2e/check_gamepad.awk "$d/evtest.txt" > "$d/check.txt" 2>&1 ||
        fail "$(tail -n 1 "$d/check.txt")"
}
