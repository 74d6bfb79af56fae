# Mapper: with event simulation on and a mapping that binds the virtual pad's button 1 (the
# one that carries A) to the key code of A and the upper half of the left stick (the low
# half of its y axis: up is the axis minimum) to an upward mouse move, an evdev reader of the uinput devices sees KEY_A pressed and
# released and pointer motion. The mapper reads the pad through hidraw, not evdev. A held
# while the pad is unplugged: the virtual pad goes away and KEY_A is released.
scenario_mapper() {
    d=$1
    if ! garvish --help 2>&1 | grep -q -- --headless; then
        SKIPPED="this garvish has no --headless mode"
        return
    fi
    # The driver alone first, to publish the pad and read its input tree.
    start_pad_and_driver "$d" || return
    wait_until 10 hidraw_node "XBox One Controller" > /dev/null ||
        { fail "no hidraw node for the virtual gamepad"; return; }
    hidraw=$(hidraw_node "XBox One Controller")
    garvish-tool describe "$hidraw" > "$d/tree.txt" 2>&1 || fail "garvish-tool describe failed"
    garvish-tool describe "$hidraw" --elements > "$d/elements.txt" 2>&1
    garvish_stop
    device=$(awk -F '\t' 'NR == 1 { print $1 }' "$d/tree.txt")
    # Axes are numbered in the order of their elements; the left stick's y is usage Y (49).
    axis=$(awk '$3 == 1 && $4 >= 48 && $4 <= 53 { n++; if ($4 == 49) print n }' "$d/elements.txt")
    button_uid="$device~Button 1"
    upper_uid="$device~Axis $axis~Low"
    grep -q "^$button_uid	" "$d/tree.txt" || { fail "no input $button_uid in the tree"; return; }
    grep -q "^$upper_uid	" "$d/tree.txt" || { fail "no input $upper_uid in the tree"; return; }
    # The d-pad is one hat with its four directions, as on any other pad.
    for direction in Up Down Left Right; do
        grep -q "^$device~Hat Switch 1~$direction	" "$d/tree.txt" ||
            { fail "no input $device~Hat Switch 1~$direction in the tree"; return; }
    done
    ! grep -q "^$device~Hat Switch 2" "$d/tree.txt" || fail "more than one hat in the tree"

    mkdir -p "$XDG_CONFIG_HOME/garvish"
    cat > "$XDG_CONFIG_HOME/garvish/defaults.json" <<JSON
{"mappings": [{"name": "end to end", "entries": {
    "$button_uid": {"type": "key press", "key": 0},
    "$upper_uid": {"type": "mouse move", "axis": 2, "speed": 10}}}],
 "selected": 0}
JSON
    cp "$XDG_CONFIG_HOME/garvish/defaults.json" "$d/defaults.json"

    garvish_start "$d"
    wait_until 20 event_node "Garvish Virtual Keyboard and Mouse" > /dev/null ||
        { fail "no uinput device \"Garvish Virtual Keyboard and Mouse\""; return; }
    wait_until 20 event_node "XBox One Controller" > /dev/null || { fail "no virtual gamepad"; return; }
    evtest_start "$(event_node "Garvish Virtual Keyboard and Mouse")" "$d/keyboard-mouse.txt"
    pointer=
    if event_node "Garvish Virtual Pointer" > /dev/null; then
        pointer=$d/pointer.txt
        EVTEST_KEYBOARD=$EVTEST_PID
        evtest_start "$(event_node "Garvish Virtual Pointer")" "$pointer"
        EVTEST_POINTER=$EVTEST_PID
        EVTEST_PID=$EVTEST_KEYBOARD
    fi
    sleep 2  # the mapper finds the pad through udev
    pad "pace 400"
    pad "read 20 00 01 0e 10 00 00 00 00 00 00 00 00 00 00 00 00 00"  # A pressed
    pad "read 20 00 02 0e 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # released
    pad "read 20 00 03 0e 00 00 00 00 00 00 00 00 ff 7f 00 00 00 00"  # left stick up
    pad "read 20 00 04 0e 00 00 00 00 00 00 00 00 ff 7f 00 00 00 00"
    pad "read 20 00 05 0e 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  # at rest
    wait_until 30 pad_has_at_least "in len=18" 5 || fail "the driver did not read the reports"
    sleep 1
    fds=$(ls -l "/proc/$GARVISH_PID/fd" 2>/dev/null)
    echo "$fds" > "$d/garvish-fds.txt"
    evtest_stop
    [ -z "$pointer" ] || { EVTEST_PID=$EVTEST_POINTER; evtest_stop; }

    grep -q "type 1 (EV_KEY), code 30 (KEY_A), value 1" "$d/keyboard-mouse.txt" || fail "no KEY_A press"
    grep -q "type 1 (EV_KEY), code 30 (KEY_A), value 0" "$d/keyboard-mouse.txt" || fail "no KEY_A release"
    if ! grep -q "type 2 (EV_REL), code [01] (REL_[XY]), value -\?[1-9]" "$d/keyboard-mouse.txt" &&
       ! { [ -n "$pointer" ] && grep -q "type 3 (EV_ABS), code [01] (ABS_[XY])" "$pointer"; }; then
        fail "no pointer motion from the stick"
    fi
    echo "$fds" | grep -q "$hidraw\$" || fail "the mapper does not hold $hidraw open"
    ! echo "$fds" | grep -q "/dev/input/event" || fail "the mapper reads an evdev node"

    # Unplugging the pad while A is held: the virtual pad goes away, and the mapper
    # releases the key it holds for A.
    evtest_start "$(event_node "Garvish Virtual Keyboard and Mouse")" "$d/unplug-keys.txt"
    pad "read 20 00 06 0e 10 00 00 00 00 00 00 00 00 00 00 00 00 00"  # A pressed
    wait_until 10 grep -q "code 30 (KEY_A), value 1" "$d/unplug-keys.txt" ||
        fail "no KEY_A press before the pad was unplugged"
    pad detach
    wait_until 10 grep -q "code 30 (KEY_A), value 0" "$d/unplug-keys.txt" ||
        fail "KEY_A stays down after the pad was unplugged"
    evtest_stop
    ! event_node "XBox One Controller" > /dev/null ||
        fail "the virtual gamepad is still there after the pad was unplugged"
}

# hidraw_node NAME: the /dev/hidrawN of the HID device called NAME.
hidraw_node() {
    for _hidraw in /sys/class/hidraw/hidraw*; do
        grep -q "^HID_NAME=$1\$" "$_hidraw/device/uevent" 2>/dev/null || continue
        echo "/dev/$(basename "$_hidraw")"
        return 0
    done
    return 1
}
