# Unplug and re-plug: pulling the pad while A is held ends the outstanding read with no
# bytes, reading stops and the virtual gamepad goes away, so that nothing stays held;
# plugging it in again brings the arrival through udev, "reconnect" and a whole new start:
# the fourteen start-up packets again, a new virtual gamepad, then reports reach it.
scenario_replug() {
    d=$1
    start_pad_and_driver "$d" || return
    wait_until 10 event_node "XBox One Controller" > /dev/null ||
        { fail "no virtual gamepad while the pad is plugged in"; return; }
    pad "read 20 00 06 0e 10 00 00 00 00 00 00 00 00 00 00 00 00 00"
    wait_until 10 pad_has_at_least "in len=18" 1 || fail "the driver did not read the press"
    sleep 1
    pad detach
    wait_until 10 grep -q "UNKNOWN - length: 0" "$d/garvish.out" ||
        fail "no empty read traced after the pad was unplugged"
    wait_until 10 sh -c '! grep -q "XBox One Controller" /sys/class/input/*/name' ||
        fail "the virtual gamepad is still there after the pad was unplugged"
    wait_until 5 grep -q "XBox controller was probably unplugged" /var/log/messages ||
        fail "\"XBox controller was probably unplugged\" not in the system log"
    garvish_alive || { fail "garvish exited when the pad was unplugged"; return; }
    sleep 1
    pad attach
    wait_until 30 pad_has_at_least "out ep=1 " 28 ||
        { fail "no second start-up sequence after the pad came back"; return; }
    sleep 2
    grep ' out ep=1 ' "$d/pad.log" | sed 's/^.* out ep=1 len=[0-9]* //' |
        awk 'NR > 14 { print }' > "$d/received-again.txt"
    awk 'NR == 14 { $7 = $8 = $9 = $10 = ".." } { print }' "$d/received-again.txt" > "$d/compared.txt"
    diff /e2e/startup-packets.txt "$d/compared.txt" > "$d/difference.txt" ||
        fail "the second start-up sequence differs (see difference.txt)"
    grep -q "reconnected1 VID:1118" "$d/garvish.out" || fail "no \"reconnected1 VID:1118\" trace"
    grep -q "reconnected1 PID:721" "$d/garvish.out" || fail "no \"reconnected1 PID:721\" trace"
    # Reading runs again: a report with A pressed reaches the virtual gamepad.
    wait_until 10 event_node "XBox One Controller" > /dev/null ||
        { fail "no virtual gamepad after re-plug"; return; }
    node=$(event_node "XBox One Controller")
    evtest_start "$node" "$d/evtest.txt"
    pad "read 20 00 07 0e 10 00 00 00 00 00 00 00 00 00 00 00 00 00"
    wait_until 10 pad_has_at_least "in len=18" 2 || fail "the driver did not read after re-plug"
    sleep 1
    evtest_stop
    grep -q "type 1 (EV_KEY), code .*, value 1" "$d/evtest.txt" ||
        fail "the press after re-plug did not reach the virtual gamepad"
}
