# Helpers shared by the scenarios. Results go to the second serial port, one line each:
#   @@RESULT NAME PASS|FAIL|SKIP [reason]    @@NOTE text    @@LOG NAME line
RESULTS=/dev/ttyS1
ARTEFACTS=/dev/ttyS2
PAD_PID=
GARVISH_PID=
EVTEST_PID=

note() { echo "@@NOTE $*" > "$RESULTS"; echo "@@NOTE $*"; }

# Each scenario function sets FAILED to a reason (the first one counts), or SKIPPED.
fail() { [ -n "${FAILED:-}" ] || FAILED="$*"; echo "FAIL: $*"; }

# run_scenario NAME: runs it with a time limit (SCENARIO_SECONDS, or the scenario file's own
# "# Time limit: N s" line); its output goes to /tmp/NAME/scenario.log and to the console,
# so that the console shows where a scenario hangs.
SCENARIO_SECONDS=180
run_scenario() {
    name=$1
    dir=/tmp/$name
    mkdir -p "$dir"
    echo "==== scenario $name"
    limit=$(sed -n 's/^# Time limit: \([0-9]*\) s$/\1/p' "/e2e/scenario_$name.sh")
    limit=${limit:-$SCENARIO_SECONDS}
    timeout "$limit" sh -x /e2e/run-one.sh "$name" "$dir" 2>&1 |
        tee "$dir/scenario.log" > /dev/console
    grep -q "^@@RESULT $name " "$dir/scenario.log" 2>/dev/null ||
        echo "@@RESULT $name FAIL did not finish within $limit s" > "$RESULTS"
    # Whatever it left running must not disturb the next one.
    for pid in $(pidof garvish garvish-e2e-pad garvish-e2e-sdl garvish-e2e-relay garvish-e2e-screen evtest libinput-debug-events Xorg openbox); do kill -KILL "$pid"; done 2>/dev/null
    # The scenario's own log and the end of every file it left, for the report.
    # (The shell's trace of the scenario stays on the console.)
    for f in "$dir"/*; do
        [ -f "$f" ] || continue
        case "$f" in *.png) continue ;; esac
        echo "---- $(basename "$f")"
        grep -v '^+ ' "$f" | tail -n 80
    done | sed "s|^|@@LOG $name |" > "$RESULTS"
    # Its pictures go out whole through the third serial port, one tar archive each.
    if ls "$dir"/*.png > /dev/null 2>&1; then
        stty -F "$ARTEFACTS" raw -echo 2>/dev/null
        (cd "$dir" && tar cf - *.png) > "$ARTEFACTS"
    fi
}

# wait_until SECONDS COMMAND...: polls every 0.1 s; false when time runs out.
wait_until() {
    _limit=$(($1 * 10))
    shift
    _tries=0
    until "$@"; do
        _tries=$((_tries + 1))
        [ "$_tries" -lt "$_limit" ] || return 1
        sleep 0.1
    done
}

# The emulated pad, fed commands through a pipe; its log is $PAD_LOG.
pad_start() {
    PAD_LOG=$1
    rm -f /tmp/pad.ctl
    mkfifo /tmp/pad.ctl
    garvish-e2e-pad < /tmp/pad.ctl > "$PAD_LOG" 2>&1 &
    PAD_PID=$!
    exec 4> /tmp/pad.ctl
}
pad() { echo "$*" >&4; }
pad_count() { grep -c " $1" "$PAD_LOG"; }
pad_out_count() { grep -c ' out ep=1 ' "$PAD_LOG"; }
pad_has_at_least() { [ "$(grep -c " $1" "$PAD_LOG")" -ge "$2" ]; }
pad_stop() {
    [ -n "$PAD_PID" ] || return 0
    pad detach
    pad quit
    exec 4>&-
    wait "$PAD_PID" 2>/dev/null
    PAD_PID=
}

# pad_attach_and_wait: plugs the pad in and waits until the kernel has configured it.
pad_attach_and_wait() {
    pad attach
    wait_until 20 pad_has_at_least "control 00 09 0001" 1 ||
        { fail "the kernel did not configure the emulated pad"; return 1; }
    wait_until 10 usb_node > /dev/null || { fail "no /dev/bus/usb node for the pad"; return 1; }
}

# usb_node: the pad's /dev/bus/usb path (PAD_PRODUCT: the product it poses as, 02d1 unless
# set).
usb_node() {
    for _usb in /sys/bus/usb/devices/*; do
        [ "$(cat "$_usb/idVendor" 2>/dev/null)" = 045e ] || continue
        [ "$(cat "$_usb/idProduct" 2>/dev/null)" = "${PAD_PRODUCT:-02d1}" ] || continue
        _node=$(printf '/dev/bus/usb/%03d/%03d' "$(cat "$_usb/busnum")" "$(cat "$_usb/devnum")")
        echo "$_node"
        [ -e "$_node" ]
        return
    done
    return 1
}

# event_node NAME: the /dev/input/eventN of the input device called NAME.
event_node() {
    for _event in /sys/class/input/event*; do
        [ "$(cat "$_event/device/name" 2>/dev/null)" = "$1" ] || continue
        echo "/dev/input/$(basename "$_event")"
        return 0
    done
    return 1
}

garvish_start() {  # garvish_start DIR [ARGS...]
    _dir=$1
    shift
    # The VM has no display: garvish runs without windows.
    garvish --headless "$@" > "$_dir/garvish.out" 2> "$_dir/garvish.err" &
    GARVISH_PID=$!
}
garvish_alive() { [ -n "$GARVISH_PID" ] && kill -0 "$GARVISH_PID" 2>/dev/null; }
# garvish_stop: SIGTERM, then the exit status (124 when it did not end within 5 s).
garvish_stop() {
    [ -n "$GARVISH_PID" ] || return 0
    kill -TERM "$GARVISH_PID" 2>/dev/null
    if wait_until 5 garvish_gone; then
        wait "$GARVISH_PID"
        GARVISH_STATUS=$?
    else
        kill -KILL "$GARVISH_PID" 2>/dev/null
        wait "$GARVISH_PID" 2>/dev/null
        GARVISH_STATUS=124
    fi
    GARVISH_PID=
    return 0
}
garvish_gone() {  # exited, or a zombie waiting for us
    [ ! -e "/proc/$GARVISH_PID" ] || [ "$(awk '{ print $3 }' "/proc/$GARVISH_PID/stat")" = Z ]
}

# evtest_start NODE FILE / evtest_stop: a real evdev client records what the node sends.
evtest_start() {
    stdbuf -oL evtest "$1" > "$2" 2>&1 &
    EVTEST_PID=$!
    wait_until 10 grep -q "^Testing" "$2" || fail "evtest did not open $1"
}
evtest_stop() {
    [ -n "$EVTEST_PID" ] || return 0
    # It only notices SIGINT at its next event; its lines are already written.
    kill -KILL "$EVTEST_PID" 2>/dev/null
    wait "$EVTEST_PID" 2>/dev/null
    EVTEST_PID=
}

# The driver running with the pad plugged in and started: the usual starting point.
start_pad_and_driver() {  # start_pad_and_driver DIR
    pad_start "$1/pad.log"
    pad_attach_and_wait || return 1
    # The scenarios that start here read the packet trace.
    garvish_start "$1" --trace
    wait_until 30 pad_has_at_least "out ep=1 " 14 ||
        { fail "the pad did not receive the start-up packets"; return 1; }
}

# A scenario that starts more names its own stop in CLEANUP_MORE.
cleanup() {
    evtest_stop
    garvish_stop
    pad_stop
    [ -z "${CLEANUP_MORE:-}" ] || "$CLEANUP_MORE"
}
