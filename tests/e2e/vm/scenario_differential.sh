# Garvish's virtual pad against the kernel's own xpad driver on the same emulated pad: each
# input alone (every button, each d-pad direction and diagonal, each stick direction, each
# trigger full and half, then a chord of several), each followed by a report at rest, and
# the guide button's system packets (with and without the request for an acknowledgement)
# go through garvish and then through xpad. For every read both must send the same evdev
# codes with the same values, axes at the same fraction of their range, and garvish all of
# a report's changes in one frame; both must write the same packets back to the pad (the
# acknowledgements). Meanwhile an SDL2 client with no mapping line must see garvish's pad
# as a game controller and each input as its own SDL button or axis. Then a rumble effect
# (strong 0x8000, weak 0x4000, 500 ms) played with the same ioctls on each driver's node
# must put the same rumble packets on the wire, the stop packet about 500 ms after the
# first; and SDL_GameControllerRumble on garvish's pad must reach the wire too. Last, the
# pad poses as a Series X|S pad and a few inputs of its longer report, Share among them,
# must again give the same events through both drivers.
DIFF_PACE=200
# The steps and the input report's header and rest state; the Series X|S round changes them.
DIFF_STEPS=/e2e/differential-steps.txt
DIFF_HEADER="20 00 00 0e"
DIFF_REST="20 00 00 0e 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
RUMBLE_MS=500

# out_since LINE: the OUT packets of the pad's log after its line LINE, as "MS BYTES" with
# the time in milliseconds and the sequence byte (the third) as "xx": each driver numbers
# its own packets.
out_since() {
    tail -n +$(($1 + 1)) "$PAD_LOG" | awk '$2 == "out" && $3 == "ep=1" {
        line = sprintf("%.0f", $1 * 1000)
        for (f = 5; f <= NF; f++) line = line " " (f == 7 ? "xx" : $f)
        print line
    }'
}

# differential_rumble DIR SIDE NODE_NAME: plays the effect on the node; the rumble packets
# (command 0x09) written meanwhile go to DIR/SIDE/rumble.txt (bytes only) and their times
# to rumble-times.txt. Others are left out: xpad starts the pad again (power on) whenever
# its node is opened.
differential_rumble() {
    node=$(event_node "$3") || { fail "$2: no input device named \"$3\""; return 1; }
    mark=$(wc -l < "$PAD_LOG")
    garvish-e2e-pad rumble "$node" 0x8000 0x4000 "$RUMBLE_MS" > "$1/$2/rumble.out" 2>&1 ||
        fail "$2: the rumble effect could not be played: $(tr '\n' ' ' < "$1/$2/rumble.out")"
    sleep 1
    out_since "$mark" | awk '$2 == "09"' > "$1/$2/rumble-times.txt"
    cut -d ' ' -f 2- "$1/$2/rumble-times.txt" > "$1/$2/rumble.txt"
    # From the rumble packet to the stop packet: the effect's length, give or take a tick.
    awk -v want="$RUMBLE_MS" 'NR == 1 { t = $1 } NR == 2 {
        d = $1 - t; print "stop after " d " ms"
        if (d < want - 100 || d > want + 200) exit 1 }' "$1/$2/rumble-times.txt" ||
        fail "$2: the stop packet did not come about $RUMBLE_MS ms after the rumble packet: $(tr '\n' '|' < "$1/$2/rumble-times.txt")"
}

# sdl_rumble DIR: SDL_GameControllerRumble on garvish's pad puts the rumble packet on the
# wire, and the stop packet once its 500 ms have passed.
sdl_rumble() {
    mark=$(wc -l < "$PAD_LOG")
    SDL_JOYSTICK_DISABLE_UDEV=1 SDL_JOYSTICK_HIDAPI=0 \
        garvish-e2e-sdl "XBox One Controller" 3 rumble > "$1/sdl-rumble.txt" 2>&1
    grep -q '^[0-9.]* rumble 0' "$1/sdl-rumble.txt" ||
        { fail "SDL refused to rumble: $(grep -m 1 rumble "$1/sdl-rumble.txt")"; return; }
    out_since "$mark" | cut -d ' ' -f 2- > "$1/sdl-rumble-out.txt"
    awk '$1 != "09" { next } $9 == "40" && $10 == "20" { on = NR } $9 == "00" && $10 == "00" && on { off = 1 }
        END { exit !(on && off) }' "$1/sdl-rumble-out.txt" ||
        fail "SDL's rumble did not reach the wire as rumble and stop: $(tr '\n' '|' < "$1/sdl-rumble-out.txt")"
}

# The step names, one per read, and the reads themselves: the bytes after the input
# report's header, or with "packet" a whole packet that goes as it stands; each followed
# by a report at rest (which leaves the guide button alone, and keeps its press and
# release longer apart than SDL's shortest guide press).
differential_reports() {
    grep -v '^#' "$DIFF_STEPS" | while read -r name _ bytes; do
        [ -n "$name" ] || continue
        case $bytes in
        packet\ *) echo "$name ${bytes#packet }" ;;
        *) echo "$name $DIFF_HEADER $bytes" ;;
        esac
        echo "$name/rest $DIFF_REST"
    done
}

# differential_run DIR SIDE NODE_NAME: sends every report with evtest on the node; the
# report times and names go to DIR/SIDE/steps.txt, evtest's output to DIR/SIDE/evtest.txt.
differential_run() {
    sd=$1/$2
    mkdir -p "$sd"
    node=$(event_node "$3") || { fail "$2: no input device named \"$3\""; return 1; }
    pad "read $DIFF_REST"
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
        sdl_rumble "$d"
    fi
    differential_rumble "$d" garvish "XBox One Controller"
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
    differential_rumble "$d" xpad "Microsoft X-Box One pad"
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
    # The rumble: strong 0x8000 and weak 0x4000 as 0x40 and 0x20, then the stop packet.
    printf '%s\n' "09 00 xx 09 00 0f 00 00 40 20 ff 00 ff" "09 00 xx 09 00 0f 00 00 00 00 ff 00 ff" \
        > "$d/rumble-expected.txt"
    diff "$d/rumble-expected.txt" "$d/xpad/rumble.txt" > "$d/rumble-xpad.diff" ||
        fail "xpad's rumble packets are not the expected ones: $(tr '\n' '|' < "$d/xpad/rumble.txt")"
    diff "$d/xpad/rumble.txt" "$d/garvish/rumble.txt" > "$d/rumble.diff" ||
        fail "garvish's rumble packets differ from xpad's: $(tr '\n' '|' < "$d/garvish/rumble.txt")"
    differential_series "$d"
}

# The pad posing as a Series X|S pad, through xpad (loaded by now) and then through garvish,
# which takes the pad from xpad; both must send the same events, KEY_RECORD for Share.
differential_series() {
    # differential_run sets sd for itself: this round keeps its folder in another name.
    series=$1/series
    mkdir -p "$series"
    DIFF_STEPS=/e2e/series-steps.txt
    DIFF_HEADER="20 00 00 2c"
    DIFF_REST=$DIFF_HEADER
    i=0
    while [ "$i" -lt 44 ]; do DIFF_REST="$DIFF_REST 00"; i=$((i + 1)); done
    SDL_PID=
    pad detach
    pad "pose 0b12 0508"
    PAD_PRODUCT=0b12
    pad attach
    wait_until 20 event_node "Microsoft Xbox Series S|X Controller" > /dev/null ||
        { fail "series: xpad did not create its input device"; return; }
    differential_run "$series" xpad "Microsoft Xbox Series S|X Controller" || return
    garvish_start "$series" --trace
    wait_until 20 event_node "XBox One Controller" > /dev/null ||
        { fail "series: garvish published no pad for the Series X|S pad"; return; }
    differential_run "$series" garvish "XBox One Controller" || return
    garvish_stop
    # Share must press KEY_RECORD (code 167), so that the comparison cannot pass with none.
    grep -q '^share frames=1 K167=1$' "$series/garvish/events.txt" ||
        fail "series: Share did not press KEY_RECORD: $(grep -m 1 '^share ' "$series/garvish/events.txt")"
    awk -f /e2e/compare_steps.awk "$series/garvish/events.txt" "$series/xpad/events.txt" \
        > "$series/compare.txt" 2>&1 || fail "series: $(grep -m 1 FAIL "$series/compare.txt")"
}
