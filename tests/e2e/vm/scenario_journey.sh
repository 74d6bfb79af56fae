# The journey every user makes, with garvish's windows on a desktop's X server (input
# devices read through libinput, a window manager) and the emulated pad: the settings
# window shows the pad connected and A held; pressing A selects its row in the input tree;
# a key pressed in the key field binds it, kept across a restart; with event simulation on
# and another application in front, A types that key through uinput, selects nothing, and
# the stick moves the X pointer; unplugging the pad releases a held key, plugging it in
# again selects again; Quit and SIGTERM end garvish with status 0 and leave no file behind.
# Pictures of the steps are kept as artefacts (journey-*.png). An X server, a window manager
# and Qt under emulation take longer than the driver's scenarios:
# Time limit: 360 s

A_DOWN="read 20 00 01 0e 10 00 00 00 00 00 00 00 00 00 00 00 00 00"
AT_REST="read 20 00 02 0e 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
STICK_UP="read 20 00 03 0e 00 00 00 00 00 00 00 00 ff 7f 00 00 00 00"
XORG_PID=
OPENBOX_PID=
OTHER_PID=

scenario_journey() {
    d=$1
    desktop_start "$d" || return
    journey_install_rules
    # A user of its own: settings and run-time folder that no other scenario touched.
    export XDG_CONFIG_HOME=/run/journey/config XDG_RUNTIME_DIR=/run/journey/runtime
    SETTINGS=$XDG_CONFIG_HOME/garvish/defaults.json
    mkdir -p -m 0700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    CLEANUP_MORE=desktop_stop
    touch "$d/started"
    pad_start "$d/pad.log"

    # 1. The windows come up; the settings window, opened from the View menu, shows the pad
    #    connected once it is plugged in, and A while A is held.
    windowed_start "$d" || return
    main=$(window_named Garvish)
    menu_item "$main" v c
    wait_until 10 active_is "XBox One Controller*" ||
        { fail "View > Controller Settings... did not bring the settings window"; return; }
    panel=$(window_named "XBox One Controller")
    sleep 1
    shot "$panel" "$d/journey-1-not-connected.png"
    pad_attach_and_wait || return
    wait_until 30 pad_has_at_least "out ep=1 " 14 ||
        { fail "the pad did not receive the start-up packets"; return; }
    sleep 1
    shot "$panel" "$d/journey-1-connected.png"
    differs "$d/journey-1-not-connected.png" "$d/journey-1-connected.png" 50 ||
        fail "the settings window did not change when the pad connected"
    pad "$A_DOWN"
    wait_until 10 pad_has_at_least "in len=18" 1 || { fail "the driver did not read"; return; }
    sleep 1
    shot "$panel" "$d/journey-1-a-held.png"
    pad "$AT_REST"
    wait_until 10 pad_has_at_least "in len=18" 2
    sleep 1
    shot "$panel" "$d/journey-1-a-released.png"
    differs "$d/journey-1-connected.png" "$d/journey-1-a-held.png" 50 ||
        fail "the settings window's picture did not show A held"
    ! differs "$d/journey-1-connected.png" "$d/journey-1-a-released.png" 50 ||
        fail "the settings window's picture did not come back when A was released"

    # 2. In the mapper's window, pressing A selects the row of the button that carries it.
    activate "$main" || return
    # A pressed while the settings window was in front has selected its row already: the
    # stick's half first, so that the picture shows the row changing to A's.
    pad "$STICK_UP"
    pad "$AT_REST"
    wait_until 10 selected_is "~Low" || { fail "pushing the stick up selected nothing"; return; }
    sleep 1
    shot "$main" "$d/journey-2-before.png"
    press_on_pad
    wait_until 10 selected_is "~Button 1" ||
        { fail "pressing A selected \"$(selected_input)\", not the pad's Button 1"; return; }
    device=$(selected_input | sed 's/~.*//')
    sleep 1
    shot "$main" "$d/journey-2-a-selected.png"
    differs "$d/journey-2-before.png" "$d/journey-2-a-selected.png" 50 ||
        fail "the input tree looks the same after A selected its row"

    # 3. After A the key field already waits for a key (highlighted); a click there takes
    #    the focus away, a second click gives it back, and K on the X keyboard binds it
    #    (virtual key 40): in the settings at once and after a restart.
    xdotool mousemove --window "$main" "$KEY_FIELD_X" "$KEY_FIELD_Y" click 1
    sleep 1
    shot "$main" "$d/journey-3-field-let-go.png"
    xdotool click 1
    sleep 1
    differs "$d/journey-3-field-let-go.png" "$d/journey-2-a-selected.png" 50 ||
        fail "a click in the waiting key field did not let it go"
    xdotool key k
    wait_until 10 bound "$device~Button 1" '"key":40' '"type":"key press"' ||
        { fail "K did not bind to A: $(binding "$device~Button 1")"; return; }
    sleep 1
    shot "$main" "$d/journey-3-bound.png"
    # The stick's upper half, found by pushing the stick up, gets a mouse move to the left in
    # the settings while garvish is stopped, as a user editing the file would.
    pad "$STICK_UP"
    pad "$AT_REST"
    wait_until 10 selected_is "~Low" || { fail "pushing the stick up selected nothing"; return; }
    stick=$(selected_input)
    garvish_stop
    [ "$GARVISH_STATUS" = 0 ] || fail "SIGTERM ended garvish with status $GARVISH_STATUS"
    sed -i "s/\"entries\":{/&\"$stick\":{\"axis\":0,\"speed\":10.0,\"type\":\"mouse move\"},/" \
        "$SETTINGS"
    cp "$SETTINGS" "$d/settings-edited.json"
    windowed_start "$d" || return
    main=$(window_named Garvish)
    activate "$main" || return
    bound "$device~Button 1" '"key":40' '"type":"key press"' ||
        fail "the binding of A is gone after a restart: $(binding "$device~Button 1")"
    bound "$stick" '"type":"mouse move"' ||
        fail "the stick's mouse move is gone after a restart: $(binding "$stick")"

    # 4. Event simulation on, another application in front: A types K and selects nothing.
    menu_item "$main" v s
    wait_until 10 grep -q "Garvish Virtual Keyboard and Mouse" /proc/bus/input/devices ||
        { fail "no uinput device \"Garvish Virtual Keyboard and Mouse\""; return; }
    garvish-e2e-screen window "Other application" > "$d/other.out" 2>&1 &
    OTHER_PID=$!
    wait_until 20 active_is "Other application" ||
        { fail "the other application's window did not come to the front"; return; }
    evtest_start "$(event_node "Garvish Virtual Keyboard and Mouse")" "$d/keyboard.txt"
    press_on_pad
    wait_until 10 grep -q "code 37 (KEY_K), value 0" "$d/keyboard.txt" ||
        fail "A did not press and release K through uinput"
    grep -q "code 37 (KEY_K), value 1" "$d/keyboard.txt" || fail "A did not press K"
    [ "$(selected_input)" = "$stick" ] || fail "A selected \"$(selected_input)\" while simulating"
    shot root "$d/journey-4-simulating.png"

    # 5. The stick held up moves the X server's pointer to the left.
    before=$(pointer_x)
    pad "$STICK_UP"
    wait_until 10 pointer_left_of "$before" || fail "the stick held up did not move the pointer"
    pad "$AT_REST"
    shot root "$d/journey-5-pointer.png"

    # 6. Unplugging the pad while A holds K down releases K; plugged in again, A selects.
    pad "$A_DOWN"
    wait_until 10 key_events 1 2 || fail "A held did not press K"
    pad detach
    wait_until 10 key_events 0 2 || fail "unplugging the pad left K down"
    evtest_stop
    sent=$(pad_out_count)
    pad attach
    wait_until 30 pad_has_at_least "out ep=1 " $((sent + 14)) ||
        { fail "no start-up sequence after the pad came back"; return; }
    activate "$main" || return
    # The new pad's event node reaches the mapper once udev has marked it a joystick; once
    # garvish holds it, the first press of A selects its row (the pad appears at rest, so
    # that its first report moves no trigger).
    wait_until 10 garvish_holds_pad ||
        fail "garvish did not open the new pad's event node"
    sleep 1
    press_on_pad
    wait_until 10 selected_is "~Button 1"
    # Past the input frame in which A was pressed: nothing else may take its place.
    sleep 1
    if ! selected_is "~Button 1"; then
        ls -l "/proc/$GARVISH_PID/fd" > "$d/replug-fds.txt" 2>&1
        udevadm info "$(event_node "XBox One Controller")" > "$d/replug-udev.txt" 2>&1
        evtest_start "$(event_node "XBox One Controller")" "$d/replug-pad.txt"
        _keys=$EVTEST_PID
        evtest_start "$(event_node "Garvish Virtual Keyboard and Mouse")" "$d/replug-keys.txt"
        press_on_pad
        sleep 1
        evtest_stop
        EVTEST_PID=$_keys
        evtest_stop
        tail -n 40 /var/log/messages > "$d/replug-messages.txt" 2>&1
        fail "after re-plugging, A selected \"$(selected_input)\", not its row"
    fi

    # 7. Quit from the File menu: status 0 and nothing left behind. (SIGTERM: step 3.)
    kill "$OTHER_PID" 2>/dev/null
    wait "$OTHER_PID" 2>/dev/null
    OTHER_PID=
    shot "$main" "$d/journey-7-before-quit.png"
    # The key field holds the focus after A and would take the menu's keys: the mouse opens it.
    xdotool mousemove --window "$main" 20 10 click 1
    sleep 1
    xdotool key q
    if wait_until 10 garvish_gone; then
        wait "$GARVISH_PID"
        status=$?
        GARVISH_PID=
        [ "$status" = 0 ] || fail "Quit ended garvish with status $status"
    else
        fail "File > Quit did not end garvish"
    fi
    left=$(find "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" -mindepth 1 ! -path "$SETTINGS" \
               ! -path "$(dirname "$SETTINGS")"
           find /tmp -mindepth 1 -newer "$d/started" ! -path "$d" ! -path "$d/*" \
               ! -path /tmp/pad.ctl)
    [ -z "$left" ] || fail "garvish left files behind: $left"
}

# The X server with its input devices from udev, then openbox; both end with the scenario.
desktop_start() {
    Xorg :1 -config /e2e/xorg.conf -noreset -nolisten tcp -novtswitch -sharevts \
        -logfile "$1/Xorg.log" > "$1/xorg.out" 2>&1 &
    XORG_PID=$!
    export DISPLAY=:1
    wait_until 60 timeout 5 xdotool getmouselocation > /dev/null 2>&1 ||
        { fail "the X server did not start"; return 1; }
    openbox > "$1/openbox.out" 2>&1 &
    OPENBOX_PID=$!
    wait_until 20 timeout 5 xdotool get_desktop > /dev/null 2>&1 ||
        { fail "openbox did not manage the screen"; return 1; }
}
desktop_stop() {
    for pid in $OTHER_PID $OPENBOX_PID $XORG_PID; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    OTHER_PID= OPENBOX_PID= XORG_PID=
}

# garvish checks its device rules before it drives the pad: they are installed as a package
# would, root's alone.
journey_install_rules() {
    mkdir -p /etc/udev/rules.d /usr/lib/udev
    cp /e2e/udev/*.rules /etc/udev/rules.d/
    cp /usr/bin/garvish-hid-classify /usr/lib/udev/garvish-hid-classify
    chown 0:0 /etc/udev/rules.d/*.rules /usr/lib/udev/garvish-hid-classify
    chmod 0644 /etc/udev/rules.d/*.rules
    chmod 0755 /usr/lib/udev/garvish-hid-classify
    # udev's input_id, as systemd's 60-input-id.rules runs it on every desktop, marks the
    # virtual pad's event node as a joystick: how the mapper finds it.
    mkdir -p /run/udev/rules.d
    echo 'SUBSYSTEM=="input", ENV{ID_INPUT}=="", IMPORT{builtin}="input_id"' \
        > /run/udev/rules.d/60-input-id.rules
    udevadm control --reload
}

# garvish_holds_pad: garvish has the virtual pad's event node open.
garvish_holds_pad() {
    _node=$(event_node "XBox One Controller") || return 1
    ls -l "/proc/$GARVISH_PID/fd" 2>/dev/null | grep -q " -> $_node\$"
}

windowed_start() {  # windowed_start DIR: garvish with its windows, until its window shows
    QT_QPA_PLATFORM=xcb garvish >> "$1/garvish.out" 2>> "$1/garvish.err" &
    GARVISH_PID=$!
    _until=$(($(date +%s) + 60))
    until window_named Garvish > /dev/null; do
        [ "$(date +%s)" -lt "$_until" ] || break
        sleep 0.5
    done
    window_named Garvish > /dev/null && return 0
    fail "garvish showed no window \"Garvish\""
    # What there is instead.
    shot root "$1/journey-no-window.png"
    { cat "/proc/$GARVISH_PID/status" "/proc/$GARVISH_PID/wchan"; ls -l "/proc/$GARVISH_PID/fd"
      xdotool search --name . getwindowname %@; } > "$1/garvish-state.txt" 2>&1
    return 1
}

# window_named TITLE: the visible window whose name is TITLE, or TITLE and more after a space
# (Qt adds the application's name to a secondary window's title).
window_named() {
    xdotool search --onlyvisible --name "^$1( |\$)" 2>/dev/null | head -n 1 | grep .
}
# active_is PATTERN: the name of the window in front matches the shell pattern.
active_is() {
    case "$(xdotool getactivewindow getwindowname 2>/dev/null)" in $1) return 0 ;; esac
    return 1
}
activate() {
    xdotool windowactivate --sync "$1" > /dev/null 2>&1 &&
        wait_until 10 active_is "$(xdotool getwindowname "$1")" ||
        { fail "window $1 did not come to the front"; return 1; }
}
menu_item() {  # menu_item WINDOW MENU-KEY ITEM-KEY: a menu item through its mnemonics
    activate "$1" || return
    xdotool key "alt+$2"
    sleep 1
    xdotool key "$3"
}
# The key field in the mapper's window while an input is selected: right of "Key press", in
# the second row of the output editor (fixed by the form and its font, DejaVu Sans).
KEY_FIELD_X=593
KEY_FIELD_Y=122

shot() {  # shot WINDOW|root FILE: root is the whole screen
    _id=$1
    [ "$_id" != root ] || _id=0
    garvish-e2e-screen shot "$_id" "$2" || fail "no picture $2"
}
differs() {  # differs A B MIN: at least MIN pixels differ
    _differ=$(garvish-e2e-screen differ "$1" "$2" "$3")
    _status=$?
    echo "$(basename "$1") and $(basename "$2"): $_differ"
    return $_status
}

press_on_pad() {  # press_on_pad: A down and up; waits until the driver has read both
    _read=$(pad_count "in len=18")
    pad "$A_DOWN"
    pad "$AT_REST"
    wait_until 10 pad_has_at_least "in len=18" $((_read + 2)) || fail "the driver did not read A"
}

selected_input() { sed -n 's/^  "selected input": "\(.*\)",\{0,1\}$/\1/p' "$SETTINGS" 2>/dev/null; }
selected_is() { case "$(selected_input)" in *"$1") return 0 ;; esac; return 1; }
binding() { grep -o "\"$1\":{[^}]*}" "$SETTINGS" 2>/dev/null | head -n 1; }
bound() {  # bound UID TEXT...: the binding of UID in the settings holds every TEXT
    _binding=$(binding "$1")
    shift
    [ -n "$_binding" ] || return 1
    for _text in "$@"; do
        case "$_binding" in *"$_text"*) ;; *) return 1 ;; esac
    done
}

pointer_x() { xdotool getmouselocation | sed 's/^x:\([0-9]*\) .*/\1/'; }
pointer_left_of() { [ "$(pointer_x)" -lt "$1" ]; }
key_events() {  # key_events VALUE COUNT: K has had VALUE at least COUNT times
    [ "$(grep -c "code 37 (KEY_K), value $1" "$d/keyboard.txt")" -ge "$2" ]
}
