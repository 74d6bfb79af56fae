# Garvish's virtual pad against the kernel's own xpad driver on the same emulated pad: each
# input alone (every button, each d-pad direction and diagonal, each stick direction, each
# trigger full and half, then a chord of several), each followed by a report at rest, and
# the guide button's system packets (with and without the request for an acknowledgement)
# go through garvish and then through xpad. For every read both must send the same evdev
# codes with the same values, axes at the same fraction of their range, and garvish all of
# a report's changes in one frame; both must write the same packets back to the pad (the
# acknowledgements). Meanwhile an SDL2 client with no mapping line must see garvish's pad
# as a game controller and each input as its own SDL button or axis.
DIFF_PACE=200

# The step names, one per read, and the reads themselves: the bytes after the input
# report's header, or with "packet" a whole packet that goes as it stands; each followed
# by a report at rest (which leaves the guide button alone, and keeps its press and
# release longer apart than SDL's shortest guide press).
differential_reports() {
    grep -v '^#' /e2e/differential-steps.txt | while read -r name _ bytes; do
        [ -n "$name" ] || continue
        case $bytes in
        packet\ *) echo "$name ${bytes#packet }" ;;
        *) echo "$name 20 00 00 0e $bytes" ;;
        esac
        echo "$name/rest 20 00 00 0e 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    done
}

# differential_run DIR SIDE NODE_NAME: sends every report with evtest on the node; the
# report times and names go to DIR/SIDE/steps.txt, evtest's output to DIR/SIDE/evtest.txt.
differential_run() {
    sd=$1/$2
    mkdir -p "$sd"
    node=$(event_node "$3") || { fail "$2: no input device named \"$3\""; return 1; }
    pad "read 20 00 00 0e 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    sleep 1
    evtest_start "$node" "$sd/evtest.txt"
    [ -z "${SDL_PID:-}" ] || wait_until 20 grep -q '^ready' "$1/sdl.txt" ||
        fail "the SDL client did not open a game controller: $(head -n 1 "$1/sdl.txt")"
    before=$(grep -c ' in len=' "$PAD_LOG")
    differential_reports > "$sd/reports.txt"
    total=$(wc -l < "$sd/reports.txt")
    pad "pace $DIFF_PACE"
    while read -r _ bytes; do pad "read $bytes"; done < "$sd/reports.txt"
    wait_until 60 pad_has_at_least "in len=" $((before + total)) ||
        { fail "$2: the reports were not all read"; evtest_stop; return 1; }
    sleep 1
    evtest_stop
    grep ' in len=' "$PAD_LOG" | awk -v skip="$before" 'NR > skip { print $1 }' > "$sd/times.txt"
    awk '{ print $1 }' "$sd/reports.txt" | paste -d ' ' "$sd/times.txt" - > "$sd/steps.txt"
    awk -f /e2e/evdev_steps.awk "$sd/steps.txt" "$sd/evtest.txt" > "$sd/events.txt"
    awk -f /e2e/out_steps.awk "$sd/steps.txt" "$PAD_LOG" > "$sd/written.txt"
}

scenario_differential() {
    d=$1
    start_pad_and_driver "$d" || return
    wait_until 10 event_node "XBox One Controller" > /dev/null ||
        { fail "no input device named \"XBox One Controller\""; return; }
    SDL_PID=
    if command -v garvish-e2e-sdl > /dev/null; then
        # Without udev in SDL (it scans /dev/input) and without its own USB drivers.
        SDL_JOYSTICK_DISABLE_UDEV=1 SDL_JOYSTICK_HIDAPI=0 \
            garvish-e2e-sdl "XBox One Controller" 60 > "$d/sdl.txt" 2>&1 &
        SDL_PID=$!
    else
        fail "no SDL client in the machine"
    fi
    differential_run "$d" garvish "XBox One Controller" || return
    if [ -n "$SDL_PID" ]; then
        kill "$SDL_PID" 2>/dev/null
        wait "$SDL_PID" 2>/dev/null
        grep -v '^#' /e2e/differential-steps.txt | awk 'NF { print $1, $2 }' > "$d/sdl-expected.txt"
        awk -f /e2e/sdl_steps.awk "$d/garvish/steps.txt" "$d/sdl-expected.txt" "$d/sdl.txt" \
            > "$d/sdl-check.txt" 2>&1 || fail "SDL: $(grep -m 1 FAIL "$d/sdl-check.txt")"
        note "SDL sees the virtual pad as: $(head -n 1 "$d/sdl.txt" | cut -c 1-200)"
    fi
    garvish_stop

    # The same reports through xpad, loaded only now.
    pad detach
    while read -r module; do
        insmod "/lib/modules/$(uname -r)/$module" 2>/dev/null
    done < /e2e/modules-xpad.list
    pad attach
    wait_until 20 event_node "Microsoft X-Box One pad" > /dev/null ||
        { fail "xpad did not create its input device"; return; }
    differential_run "$d" xpad "Microsoft X-Box One pad" || return
    awk -f /e2e/compare_steps.awk "$d/garvish/events.txt" "$d/xpad/events.txt" \
        > "$d/compare.txt" 2>&1 || fail "$(grep -m 1 FAIL "$d/compare.txt")"
    # The packets written back: exactly the two acknowledgements that were asked for, and
    # the same bytes from both drivers.
    printf '%s\n' "guide-ack 01 20 03 09 00 07 20 02 00 00 00 00 00" \
        "guide-ack-up 01 20 04 09 00 07 20 02 00 00 00 00 00" > "$d/written-expected.txt"
    diff "$d/written-expected.txt" "$d/garvish/written.txt" > "$d/written-garvish.diff" ||
        fail "garvish wrote other packets than the two acknowledgements: $(tr '\n' '|' < "$d/garvish/written.txt")"
    diff "$d/garvish/written.txt" "$d/xpad/written.txt" > "$d/written.diff" ||
        fail "xpad wrote other packets than garvish: $(tr '\n' '|' < "$d/xpad/written.txt")"
}
