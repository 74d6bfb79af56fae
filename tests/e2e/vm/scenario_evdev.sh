# Evdev: with the kernel's xpad driving the emulated pad, garvish --headless --mapper-only
# leaves the pad to xpad, lists it from its joystick event node under a stable UID and posts
# the key bound to its A. With "grabbed controllers" naming it, another reader of the node
# gets nothing while events are simulated, and everything again once garvish has stopped.
EVDEV_PAD="Microsoft X-Box One pad"

# evdev_press_and_release SEQ: A down, then up, numbered from SEQ.
evdev_press_and_release() {
    pad "read 20 00 $(printf %02x "$1") 0e 10 00 00 00 00 00 00 00 00 00 00 00 00 00"
    pad "read 20 00 $(printf %02x $(($1 + 1))) 0e 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
}

scenario_evdev() {
    d=$1
    if ! garvish --help 2>&1 | grep -q -- --mapper-only; then
        SKIPPED="this garvish has no --mapper-only mode"
        return
    fi
    while read -r module; do
        insmod "/lib/modules/$(uname -r)/$module" 2>/dev/null
    done < /e2e/modules-xpad.list
    # udev's input_id, as systemd's 60-input-id.rules runs it, marks joystick event nodes
    # (ID_INPUT_JOYSTICK): how the mapper finds the pads only evdev knows.
    mkdir -p /run/udev/rules.d
    echo 'SUBSYSTEM=="input", ENV{ID_INPUT}=="", IMPORT{builtin}="input_id"' \
        > /run/udev/rules.d/60-input-id.rules
    udevadm control --reload
    evdev_run "$d"
    rm -f /run/udev/rules.d/60-input-id.rules
    udevadm control --reload
}

evdev_run() {  # evdev_run DIR: the scenario with the rule in place
    d=$1
    pad_start "$d/pad.log"
    pad_attach_and_wait || return
    wait_until 20 event_node "$EVDEV_PAD" > /dev/null ||
        { fail "xpad did not create its input device"; return; }
    node=$(event_node "$EVDEV_PAD")
    wait_until 10 sh -c "udevadm info '$node' | grep -q ID_INPUT_JOYSTICK=1" ||
        { fail "udev does not mark $node as a joystick"; return; }
    garvish-tool describe "$node" > "$d/tree.txt" 2>&1 ||
        { fail "garvish-tool describe $node failed"; return; }
    device=$(awk -F '\t' 'NR == 1 { print $1 }' "$d/tree.txt")
    [ "$device" = "1118:721:1" ] || fail "the pad's UID is $device, not 1118:721:1"
    button_uid="$device~Button 1"  # BTN_A, the lowest key code
    grep -q "^$button_uid	" "$d/tree.txt" || { fail "no input $button_uid in the tree"; return; }

    mkdir -p "$XDG_CONFIG_HOME/garvish"
    cat > "$XDG_CONFIG_HOME/garvish/defaults.json" <<JSON
{"mappings": [{"name": "evdev", "entries": {"$button_uid": {"type": "key press", "key": 0}}}],
 "selected": 0, "grabbed controllers": ["1118:721"]}
JSON
    logged=$(wc -l < /var/log/messages)
    garvish_start "$d" --mapper-only
    wait_until 20 event_node "Garvish Virtual Keyboard and Mouse" > /dev/null ||
        { fail "no uinput device \"Garvish Virtual Keyboard and Mouse\""; return; }
    wait_until 20 sh -c "tail -n +$((logged + 1)) /var/log/messages | grep -q 'attached as $device\.'" ||
        fail "the mapper did not list the pad"
    evtest_start "$(event_node "Garvish Virtual Keyboard and Mouse")" "$d/keyboard-mouse.txt"
    keys=$EVTEST_PID
    evtest_start "$node" "$d/pad-held.txt"
    pad "pace 400"
    evdev_press_and_release 1
    wait_until 20 pad_has_at_least "in len=18" 2 || fail "xpad did not read the reports"
    sleep 1
    ls -l "/proc/$GARVISH_PID/fd" > "$d/garvish-fds.txt" 2>&1
    tail -n +$((logged + 1)) /var/log/messages > "$d/messages.txt"
    evtest_stop
    EVTEST_PID=$keys
    evtest_stop
    garvish_stop
    [ "$GARVISH_STATUS" = 0 ] || fail "garvish exited with status $GARVISH_STATUS"

    # Released at exit: another reader gets the pad again.
    evtest_start "$node" "$d/pad-free.txt"
    evdev_press_and_release 3
    wait_until 20 pad_has_at_least "in len=18" 4 || fail "xpad did not read the last reports"
    sleep 1
    evtest_stop
    [ -n "$(ls /sys/bus/usb/drivers/xpad | grep ':')" ] || fail "xpad no longer drives the pad"
    pad_stop

    grep -q "type 1 (EV_KEY), code 30 (KEY_A), value 1" "$d/keyboard-mouse.txt" || fail "no KEY_A press"
    grep -q "type 1 (EV_KEY), code 30 (KEY_A), value 0" "$d/keyboard-mouse.txt" || fail "no KEY_A release"
    grep -q "$node\$" "$d/garvish-fds.txt" || fail "the mapper does not read $node"
    ! grep -q "/dev/bus/usb" "$d/garvish-fds.txt" || fail "garvish --mapper-only opened a USB device"
    ! grep -q "type 1 (EV_KEY), code 304" "$d/pad-held.txt" ||
        fail "another reader got the pad's A while garvish held it"
    grep -q "type 1 (EV_KEY), code 304 .*value 1" "$d/pad-free.txt" ||
        fail "another reader did not get the pad back after garvish stopped"
}
