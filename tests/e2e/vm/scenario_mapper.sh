# Mapper: with event simulation on and a mapping that binds the virtual pad's button 1 (the
# one that carries A) to the key code of A, the right half of the left stick and the d-pad to
# mouse moves and button 2 to smooth scrolling, an evdev reader of the uinput device sees
# KEY_A pressed and released, and libinput (what every Wayland compositor and X11's libinput
# driver read devices through) sees relative pointer motion of exactly the expected step for
# every frame the stick is held, on and on past where any screen would end, and smooth
# scrolling as high-resolution wheel events. The mapper reads the pad through its joystick
# event node (the pad has no hidraw node) and lists it once. The motion libinput's
# default acceleration makes of three speeds is noted. A held while the pad is unplugged: the
# virtual pad goes away and KEY_A is released. Y holds a layer whose mapping binds A to B:
# while Y is held A posts KEY_B, and once it is released KEY_A again.
scenario_mapper() {
    d=$1
    if ! garvish --help 2>&1 | grep -q -- --headless; then
        SKIPPED="this garvish has no --headless mode"
        return
    fi
    command -v libinput-debug-events > /dev/null ||
        { fail "no libinput-debug-events in the machine (Debian's libinput-tools)"; return; }
    # The driver alone first, to publish the pad and read its input tree.
    start_pad_and_driver "$d" || return
    wait_until 10 event_node "XBox One Controller" > /dev/null ||
        { fail "no event node for the virtual gamepad"; return; }
    node=$(event_node "XBox One Controller")
    garvish-tool describe "$node" > "$d/tree.txt" 2>&1 || fail "garvish-tool describe failed"
    garvish-tool describe "$node" --elements > "$d/elements.txt" 2>&1
    garvish_stop
    device=$(awk -F '\t' 'NR == 1 { print $1 }' "$d/tree.txt")
    # Axes are numbered in the order of their elements; the left stick's x is usage X (48).
    axis=$(awk '$3 == 1 && $4 >= 48 && $4 <= 53 { n++; if ($4 == 48) print n }' "$d/elements.txt")
    button_uid="$device~Button 1"
    scroll_uid="$device~Button 2"
    layer_uid="$device~Button 4"  # Y
    right_uid="$device~Axis $axis~High"
    for uid in "$button_uid" "$scroll_uid" "$layer_uid" "$right_uid"; do
        grep -q "^$uid	" "$d/tree.txt" || { fail "no input $uid in the tree"; return; }
    done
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
    "$right_uid": {"type": "mouse move", "axis": 1, "speed": 10},
    "$device~Hat Switch 1~Right": {"type": "mouse move", "axis": 1, "speed": 30},
    "$device~Hat Switch 1~Left": {"type": "mouse move", "axis": 0, "speed": 1},
    "$scroll_uid": {"type": "mouse scroll", "direction": 1, "speed": 7, "smooth": true},
    "$layer_uid": {"type": "mapping while held", "name": "layer"}}},
  {"name": "layer", "entries": {"$button_uid": {"type": "key press", "key": 11}}}],
 "selected": 0}
JSON
    cp "$XDG_CONFIG_HOME/garvish/defaults.json" "$d/defaults.json"

    # libinput takes only devices that udev has classified; this machine has no rules.
    mkdir -p /run/udev/rules.d
    echo 'SUBSYSTEM=="input", ENV{ID_INPUT}=="", IMPORT{builtin}="input_id"' \
        > /run/udev/rules.d/60-input-id.rules
    udevadm control --reload
    logged=$(wc -l < /var/log/messages)
    garvish_start "$d"
    wait_until 20 event_node "Garvish Virtual Keyboard and Mouse" > /dev/null ||
        { fail "no uinput device \"Garvish Virtual Keyboard and Mouse\""; mapper_rules_off; return; }
    wait_until 20 event_node "XBox One Controller" > /dev/null ||
        { fail "no virtual gamepad"; mapper_rules_off; return; }
    udevadm settle --timeout=10
    node=$(event_node "XBox One Controller")
    udevadm info "$node" | grep -q ID_INPUT_JOYSTICK=1 ||
        fail "udev does not mark the virtual gamepad's event node as a joystick"
    mouse=$(event_node "Garvish Virtual Keyboard and Mouse")
    evtest_start "$mouse" "$d/keyboard-mouse.txt"
    stdbuf -oL libinput-debug-events --show-keycodes --device "$mouse" > "$d/libinput.txt" 2>&1 &
    LIBINPUT_PID=$!
    wait_until 10 grep -q DEVICE_ADDED "$d/libinput.txt" ||
        fail "libinput did not take the device: $(head -c 300 "$d/libinput.txt")"
    sleep 2  # the mapper finds the pad through udev
    # A report: "20 00 SEQUENCE 0e", the buttons, the d-pad, then triggers and sticks.
    rest="00 00 00 00 00 00 00 00 00 00 00 00"
    delivered=$(pad_count "in len=18")
    pad "read 20 00 01 0e 10 00 $rest"  # A pressed
    pad "read 20 00 02 0e 00 00 $rest"  # released
    wait_until 30 pad_has_at_least "in len=18" $((delivered + 2)) ||
        fail "the driver did not read the reports"
    mapper_hold 5 03 "00 00 00 00 00 00 ff 7f 00 00 00 00 00 00"  # left stick right
    mapper_hold 1 05 "00 08 $rest"  # d-pad right
    mapper_hold 1 07 "00 04 $rest"  # d-pad left
    mapper_hold 1 09 "20 00 $rest"  # B: smooth scrolling up
    sleep 1
    fds=$(ls -l "/proc/$GARVISH_PID/fd" 2>/dev/null)
    echo "$fds" > "$d/garvish-fds.txt"
    evtest_stop
    kill -KILL "$LIBINPUT_PID" 2>/dev/null
    wait "$LIBINPUT_PID" 2>/dev/null
    mapper_rules_off

    grep -q "type 1 (EV_KEY), code 30 (KEY_A), value 1" "$d/keyboard-mouse.txt" || fail "no KEY_A press"
    grep -q "type 1 (EV_KEY), code 30 (KEY_A), value 0" "$d/keyboard-mouse.txt" || fail "no KEY_A release"
    grep -q "type 2 (EV_REL), code 0 (REL_X), value 10$" "$d/keyboard-mouse.txt" ||
        fail "no relative motion of 10 from the stick"
    grep -q "KEY_A (30) pressed" "$d/libinput.txt" || fail "libinput saw no KEY_A"
    awk -f /e2e/libinput_motion.awk "$d/libinput.txt" > "$d/motion.txt"
    # Every frame moved by exactly its step: 10 points right for the stick, 30 for the d-pad
    # right, 1 left for the d-pad left; nothing else, nothing vertical.
    other=$(awk '!(($1 == 10 || $1 == 30 || $1 == -1) && $2 == 0)' "$d/motion.txt")
    [ -z "$other" ] || fail "pointer motion other than the steps: $other"
    for step in 10 30 -1; do
        grep -q "^$step 0 " "$d/motion.txt" || fail "no pointer motion of $step points a frame"
    done
    # Five seconds of the stick at 10 points a frame carry the pointer further than any
    # screen is wide: nothing holds it back at an edge.
    held=$(awk '$1 == 10 { print $1 * $3 }' "$d/motion.txt")
    [ "${held:-0}" -ge 2000 ] || fail "the stick moved the pointer only ${held:-0} points in 5 s"
    note "mapper: libinput's default acceleration of a stick at 1, 10 and 30 points a frame:" \
        "$(awk '{ printf "%s x%s ", $1, $4 }' "$d/motion.txt")(${held:-0} points in 5 s at 10)"
    # 7 pixels a frame are 84/120 of a wheel notch: high-resolution, not line by line.
    smooth=$(grep -c "POINTER_SCROLL_WHEEL.*vert -[0-9.]*/-84\.0\*" "$d/libinput.txt")
    [ "$smooth" -ge 10 ] || fail "only $smooth high-resolution scroll events of -84/120"
    echo "$fds" | grep -q "$node\$" || fail "the mapper does not hold $node open"
    ! echo "$fds" | grep -q "/dev/hidraw" || fail "the mapper reads a hidraw node"
    tail -n +$((logged + 1)) /var/log/messages | grep 'Game controller .* attached as' \
        > "$d/attached.txt"
    [ "$(grep -c 'XBox One Controller' "$d/attached.txt")" = 1 ] ||
        fail "the virtual pad is not listed exactly once: $(cat "$d/attached.txt")"

    # Y holds the layer: A posts B while it is held, and A again once it is released.
    evtest_start "$(event_node "Garvish Virtual Keyboard and Mouse")" "$d/layer-keys.txt"
    pad "read 20 00 0b 0e 80 00 $rest"  # Y
    pad "read 20 00 0c 0e 90 00 $rest"  # Y and A
    pad "read 20 00 0d 0e 80 00 $rest"  # Y
    pad "read 20 00 0e 0e 00 00 $rest"  # nothing: the layer ends
    pad "read 20 00 0f 0e 10 00 $rest"  # A
    pad "read 20 00 10 0e 00 00 $rest"
    wait_until 10 grep -q "code 30 (KEY_A), value 0" "$d/layer-keys.txt" ||
        fail "A did not post KEY_A again after the layer"
    evtest_stop
    keys=$(grep -o "code [0-9]* (KEY_[A-Z]*), value [01]" "$d/layer-keys.txt" |
        awk '{ sub(/,$/, "", $3); printf "%s%s ", $3, $5 }')
    [ "$keys" = "(KEY_B)1 (KEY_B)0 (KEY_A)1 (KEY_A)0 " ] ||
        fail "a layer held on the pad: expected KEY_B while Y is held, then KEY_A; got: $keys"

    # Unplugging the pad while A is held: the virtual pad goes away, and the mapper
    # releases the key it holds for A.
    evtest_start "$(event_node "Garvish Virtual Keyboard and Mouse")" "$d/unplug-keys.txt"
    pad "read 20 00 11 0e 10 00 $rest"  # A pressed
    wait_until 10 grep -q "code 30 (KEY_A), value 1" "$d/unplug-keys.txt" ||
        fail "no KEY_A press before the pad was unplugged"
    pad detach
    wait_until 10 grep -q "code 30 (KEY_A), value 0" "$d/unplug-keys.txt" ||
        fail "KEY_A stays down after the pad was unplugged"
    evtest_stop
    ! event_node "XBox One Controller" > /dev/null ||
        fail "the virtual gamepad is still there after the pad was unplugged"
}

# mapper_hold SECONDS SEQUENCE STATE: the pad reports STATE (the 14 bytes after the
# header) as report SEQUENCE, holds it SECONDS and reports the rest position as the next.
mapper_hold() {
    _delivered=$(pad_count "in len=18")
    pad "read 20 00 $2 0e $3"
    wait_until 10 pad_has_at_least "in len=18" $((_delivered + 1)) ||
        fail "the pad did not deliver: $3"
    sleep "$1"
    pad "read 20 00 $(printf %02x $((0x$2 + 1))) 0e 00 00 $rest"
    wait_until 10 pad_has_at_least "in len=18" $((_delivered + 2)) ||
        fail "the pad did not return to rest"
}

mapper_rules_off() {
    rm -f /run/udev/rules.d/60-input-id.rules
    udevadm control --reload
}
