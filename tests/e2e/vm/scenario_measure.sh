# Measured, not asserted: the time from the pad delivering a report to its evdev event on
# three roads: through garvish and its virtual gamepad, through a minimal relay of the
# same game pad (garvish-e2e-relay: one libusb read, one write of its events to uinput,
# nothing else: the floor of a user-space driver) and through the kernel's own xpad
# driver on the same emulated pad, in rotating blocks (garvish, relay, xpad; relay, xpad,
# garvish; ...) so that a slow stretch of the machine falls on every road alike; p25, p50
# and p75 of each road, garvish's median minus the relay's, and the ratios of the medians.
# Then, in a block of its own (strace slows what it watches), the system calls garvish
# makes per report: those on the hot path, from the wake-up that brings the USB
# completion to the uinput write that hands the report to the kernel, and all of them (the
# resubmitted read and the trace come after the report is out);
# and its wake-ups per second while the pad is plugged in and idle. What is asserted is
# that every press and release arrived, on every road.
#
# The timed blocks and the first count run garvish as the driver alone (--driver-only):
# its own hot path is what is compared with the relay and xpad; a second count adds the
# mapper. Its standard output is a file, so it writes its packet trace, after each report.
#
# The timed blocks run on one guest CPU (the others are taken offline meanwhile): on two,
# every report crosses between CPUs at a different point on each road, and an emulated
# CPU woken from idle by another one costs a varying, large part of a millisecond, which
# spread p75 to several times p50. On one CPU the pad, the kernel and the driver take
# turns on it, as they would on a busy machine, and the spread stays narrow.
BLOCKS=8
PRESSES=100  # per block and road: BLOCKS x PRESSES samples per road
STRACE_PRESSES=100  # per strace block: fewer than timed, the relay's blocks take time too

# latency_block DIR SIDE BLOCK NODE_NAME: presses A PRESSES times; the latencies in
# microseconds are added to DIR/SIDE/latencies.txt.
latency_block() {
    ld=$1/$2/$3
    mkdir -p "$ld"
    node=$(event_node "$4") || { fail "$2: no input device named \"$4\""; return 1; }
    evtest_start "$node" "$ld/evtest.txt"
    before=$(grep -c ' in len=' "$PAD_LOG")
    pad "pace 20"
    pad "presses $PRESSES"
    wait_until 120 pad_has_at_least "in len=" $((before + PRESSES)) ||
        { fail "$2: the reports were not all read"; evtest_stop; return 1; }
    sleep 1
    evtest_stop
    grep ' in len=' "$PAD_LOG" | awk -v skip="$before" 'NR > skip { print $1 }' > "$ld/sent.txt"
    awk '/^Event: time .*type 1 \(EV_KEY\)/ { t = $3; sub(",", "", t); print t, $NF }' \
        "$ld/evtest.txt" > "$ld/keys.txt"
    [ "$(wc -l < "$ld/keys.txt")" = "$PRESSES" ] ||
        { fail "$2: $(wc -l < "$ld/keys.txt") key events for $PRESSES reports"; return 1; }
    paste -d ' ' "$ld/sent.txt" "$ld/keys.txt" |
        awk '{ printf "%d\n", ($2 - $1) * 1000000 }' >> "$1/$2/latencies.txt"
}

# quartiles FILE: "p25 p50 p75 count" of the numbers in FILE.
quartiles() {
    sort -n "$1" | awk '{ v[NR] = $1 }
        function at(p) { return v[int(p * (NR - 1)) + 1] }
        END { print at(0.25), at(0.5), at(0.75), NR }'
}

# Context switches (each one a wake-up or a preemption) of every thread of a process.
switches() {
    cat /proc/"$1"/task/*/status |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n }'
}

# garvish_block DIR BLOCK: garvish takes the pad from xpad, presses, gives it back.
garvish_block() {
    garvish_start "$1" --driver-only
    wait_until 30 event_node "XBox One Controller" > /dev/null ||
        { fail "garvish did not publish its game pad"; return 1; }
    sleep 1
    latency_block "$1" garvish "$2" "XBox One Controller" || return 1
    garvish_stop
}

# xpad_block DIR BLOCK: xpad has the pad again once garvish released it.
xpad_block() {
    if ! wait_until 10 event_node "Microsoft X-Box One pad" > /dev/null; then
        pad detach
        pad attach
        wait_until 20 event_node "Microsoft X-Box One pad" > /dev/null ||
            { fail "xpad did not create its input device"; return 1; }
    fi
    sleep 1
    latency_block "$1" xpad "$2" "Microsoft X-Box One pad"
}

# relay_block DIR BLOCK: the minimal relay takes the pad from xpad, presses, gives it back.
relay_block() {
    garvish-e2e-relay > "$1/relay.out" 2>&1 &
    RELAY_PID=$!
    wait_until 30 event_node "Garvish Relay" > /dev/null ||
        { fail "the relay did not publish its game pad"; cat "$1/relay.out"; kill -KILL "$RELAY_PID"; return 1; }
    sleep 1
    latency_block "$1" relay "$2" "Garvish Relay"
    status=$?
    kill -TERM "$RELAY_PID" 2>/dev/null
    wait "$RELAY_PID" 2>/dev/null
    RELAY_PID=
    return $status
}

# road_block DIR ROAD BLOCK: one timed block of garvish, the relay or xpad.
road_block() {
    case $2 in
        garvish) garvish_block "$1" "$3" ;;
        relay) relay_block "$1" "$3" ;;
        xpad) xpad_block "$1" "$3" ;;
    esac
}

# single_cpu on|off: takes every CPU but the first offline, or brings them back.
single_cpu() {
    for cpu in /sys/devices/system/cpu/cpu[1-9]*; do
        [ -w "$cpu/online" ] || continue
        if [ "$1" = on ]; then echo 0 > "$cpu/online"; else echo 1 > "$cpu/online"; fi
    done 2>/dev/null
}

# syscalls_block DIR LABEL [GARVISH ARGS...]: the system calls garvish makes per report,
# counted by strace over STRACE_PRESSES reports; garvish's wake-ups per second while
# the pad is plugged in and idle, first.
syscalls_block() {
    sd=$1 label=$2
    shift 2
    garvish_start "$sd" "$@"
    wait_until 30 event_node "XBox One Controller" > /dev/null ||
        { fail "garvish did not publish its game pad"; return 1; }
    sleep 2
    first=$(switches "$GARVISH_PID")
    sleep 5
    last=$(switches "$GARVISH_PID")
    note "$label block: wake-ups per second, pad plugged in and idle, over 5 s: $(awk -v a="$first" -v b="$last" 'BEGIN { printf "%.1f", (b - a) / 5 }')"
    command -v strace > /dev/null || { fail "no strace in the machine"; garvish_stop; return 1; }
    st=$sd/strace${1:-}.txt
    before=$(grep -c ' in len=' "$PAD_LOG")
    strace -f -y -o "$st" -p "$GARVISH_PID" 2> "$sd/strace.err" &
    strace_pid=$!
    sleep 2  # attached
    pad "pace 20"
    pad "presses $STRACE_PRESSES"
    wait_until 120 pad_has_at_least "in len=" $((before + STRACE_PRESSES)) ||
        fail "strace block: the reports were not all read"
    sleep 1
    kill -INT "$strace_pid"
    wait "$strace_pid"
    awk -f /e2e/syscall_paths.awk "$st" > "$st.counts"
    set -- $(head -n 1 "$st.counts")
    [ "$3" = "$STRACE_PRESSES" ] ||
        fail "strace block: $3 uinput writes for $STRACE_PRESSES reports"
    note "$label $(awk -v c="$2" -v n="$3" 'BEGIN { if (n > 0) printf "%.1f", c / n; else print "n/a" }') on the hot path, from the wake-up to the uinput write; $(awk -v c="$1" -v n="$STRACE_PRESSES" 'BEGIN { printf "%.1f", c / n }') in all ($1 calls for $STRACE_PRESSES reports: $(tail -n 1 "$st.counts"))"
    garvish_stop
}

scenario_measure() {
    d=$1
    mkdir -p "$d/garvish" "$d/relay" "$d/xpad"
    : > "$d/garvish/latencies.txt"
    : > "$d/relay/latencies.txt"
    : > "$d/xpad/latencies.txt"
    # xpad drives the pad whenever garvish or the relay does not hold it.
    while read -r module; do
        insmod "/lib/modules/$(uname -r)/$module" 2>/dev/null
    done < /e2e/modules-xpad.list
    pad_start "$d/pad.log"
    pad_attach_and_wait || return

    single_cpu on
    note "timed blocks on $(grep -c '^processor' /proc/cpuinfo) online CPU(s)"
    block=1
    while [ "$block" -le "$BLOCKS" ]; do
        # Each block starts one road further on: every road comes first, second and last.
        case $((block % 3)) in
            1) roads="garvish relay xpad" ;;
            2) roads="relay xpad garvish" ;;
            0) roads="xpad garvish relay" ;;
        esac
        for road in $roads; do
            road_block "$d" "$road" "$block" || { single_cpu off; return; }
        done
        block=$((block + 1))
    done
    single_cpu off
    set -- $(quartiles "$d/garvish/latencies.txt")
    g25=$1 g50=$2 g75=$3 gn=$4
    set -- $(quartiles "$d/relay/latencies.txt")
    r25=$1 r50=$2 r75=$3 rn=$4
    set -- $(quartiles "$d/xpad/latencies.txt")
    x25=$1 x50=$2 x75=$3 xn=$4
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
    note "report to evdev event through garvish and uinput: p25 ${g25} us, median ${g50} us, p75 ${g75} us over $gn reports"
    note "report to evdev event through the minimal relay and uinput: p25 ${r25} us, median ${r50} us, p75 ${r75} us over $rn reports"
    note "report to evdev event through xpad: p25 ${x25} us, median ${x50} us, p75 ${x75} us over $xn reports"
    note "garvish minus relay $((g50 - r50)) us (difference of medians)"
    note "ratio of medians garvish/xpad: $(ratio "$g50" "$x50"), relay/xpad: $(ratio "$r50" "$x50"), garvish/relay: $(ratio "$g50" "$r50"); difference of medians garvish minus xpad: $((g50 - x50)) us ($BLOCKS rotating blocks of $PRESSES reports per road)"

    # The system calls per report, counted apart from the timed blocks: the driver's own
    # hot path, then the whole process with the mapper reading the virtual pad as well.
    syscalls_block "$d" "system calls per report" --driver-only || return
    # The mapper with settings of its own: it reads the pad (through its event node) and
    # posts nothing, whatever mapping an earlier scenario left.
    saved_config=$XDG_CONFIG_HOME
    export XDG_CONFIG_HOME=$d/mapper-config
    mkdir -p "$XDG_CONFIG_HOME"
    syscalls_block "$d" "system calls per report with the mapper"
    status=$?
    export XDG_CONFIG_HOME=$saved_config
    [ "$status" = 0 ] || return
    tail -n 20 "$d/garvish.out" > "$d/garvish.out.tail" && rm "$d/garvish.out"
}
