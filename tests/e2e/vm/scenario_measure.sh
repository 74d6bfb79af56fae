# Measured, not asserted: the time from the pad delivering a report to the evdev event,
# through the driver and the virtual gamepad and through the kernel's own xpad driver on
# the same emulated pad (median of 200 reports each), and the driver's wake-ups per second
# while the pad is plugged in and idle. What is asserted is that every one of the 200
# presses and releases arrived, on both roads.
PRESSES=200

# latency_run DIR NAME NODE_NAME: presses A 200 times; the median in microseconds goes to
# DIR/NAME/median.txt.
latency_run() {
    ld=$1/$2
    mkdir -p "$ld"
    node=$(event_node "$3") || { fail "$2: no input device named \"$3\""; return 1; }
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
        awk '{ printf "%d\n", ($2 - $1) * 1000000 }' | sort -n > "$ld/latencies.txt"
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }' "$ld/latencies.txt" > "$ld/median.txt"
}

# Context switches (each one a wake-up or a preemption) of every thread of a process.
switches() {
    cat /proc/"$1"/task/*/status |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n }'
}

scenario_measure() {
    d=$1
    start_pad_and_driver "$d" || return
    sleep 2
    first=$(switches "$GARVISH_PID")
    sleep 5
    last=$(switches "$GARVISH_PID")
    wakeups=$(awk -v a="$first" -v b="$last" 'BEGIN { printf "%.1f", (b - a) / 5 }')
    note "garvish wake-ups per second, pad plugged in and idle, over 5 s: $wakeups ($first then $last context switches, all threads)"

    latency_run "$d" garvish "XBox One Controller" || return
    garvish_median=$(cat "$d/garvish/median.txt")
    note "report to evdev event through garvish and uhid: median ${garvish_median} us over $PRESSES reports"
    garvish_stop
    tail -n 20 "$d/garvish.out" > "$d/garvish.out.tail" && rm "$d/garvish.out"

    # The same pad under the kernel's xpad driver, loaded only now.
    pad detach
    while read -r module; do
        insmod "/lib/modules/$(uname -r)/$module" 2>/dev/null
    done < /e2e/modules-xpad.list
    pad attach
    wait_until 20 event_node "Microsoft X-Box One pad" > /dev/null ||
        { fail "xpad did not create its input device"; return; }
    latency_run "$d" xpad "Microsoft X-Box One pad" || return
    xpad_median=$(cat "$d/xpad/median.txt")
    note "report to evdev event through xpad: median ${xpad_median} us over $PRESSES reports"
    note "ratio garvish/xpad: $(awk -v a="$garvish_median" -v b="$xpad_median" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')"
}
