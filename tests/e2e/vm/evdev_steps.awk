# evdev_steps.awk STEP_TIMES EVTEST: what one evdev device did for each report of a sequence.
# STEP_TIMES holds "SECONDS.MICROS NAME" per report, as the emulated pad delivered it; every
# event of evtest's output belongs to the last report delivered before it. Prints one line
# per report: "NAME frames=F" followed by its events, sorted: "K<code>=<value>" for keys and
# "A<code>=<fraction>" for absolute axes, the fraction of the announced range (0 the
# minimum, 1 the maximum). Events before the first report are counted, not listed.
FNR == NR { n++; step_time[n] = $1 + 0; step_name[n] = $2; next }
/^  Event type 3 / { section = "abs"; next }
/^  Event type / { section = ""; next }
/^    Event code / && section == "abs" { axis = $3 + 0; next }
/^      Min / && section == "abs" { min[axis] = $2 + 0; next }
/^      Max / && section == "abs" { max[axis] = $2 + 0; next }
/^Event: time / {
    t = $3; sub(",", "", t); t += 0
    s = 0
    for (i = 1; i <= n; i++) if (step_time[i] <= t) s = i
    if (s == 0) { early++; next }
    if ($0 ~ /SYN_REPORT/) { frames[s]++; next }
    type = $5 + 0; code = $8 + 0; value = $NF + 0
    if (type == 1) events[s] = events[s] " K" code "=" value
    if (type == 3) {
        range = max[code] - min[code]
        events[s] = events[s] " A" code "=" sprintf("%.4f", range > 0 ? (value - min[code]) / range : 0)
    }
}
END {
    for (i = 1; i <= n; i++) {
        m = split(events[i], tokens, " ")
        for (a = 2; a <= m; a++) {  # insertion sort
            v = tokens[a]
            for (b = a - 1; b >= 1 && tokens[b] > v; b--) tokens[b + 1] = tokens[b]
            tokens[b + 1] = v
        }
        line = step_name[i] " frames=" (frames[i] + 0)
        for (a = 1; a <= m; a++) line = line " " tokens[a]
        print line
    }
    print "early-events " (early + 0)
}
