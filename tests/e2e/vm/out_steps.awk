# out_steps.awk STEP_TIMES PAD_LOG: the packets a driver wrote to the emulated pad during a
# sequence of reads. STEP_TIMES holds "SECONDS.MICROS NAME" per read, as the pad delivered
# it; every OUT packet of the pad's log belongs to the last read delivered before it.
# Prints "NAME BYTES" per packet written after the first read; nothing before it counts.
FNR == NR { n++; step_time[n] = $1 + 0; step_name[n] = $2; next }
$2 == "out" && $3 == "ep=1" {
    t = $1 + 0
    s = 0
    for (i = 1; i <= n; i++) if (step_time[i] <= t) s = i
    if (s == 0) next
    line = step_name[s]
    for (f = 5; f <= NF; f++) line = line " " $f
    print line
}
