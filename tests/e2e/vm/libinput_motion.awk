# libinput_motion.awk DEBUG_EVENTS: the pointer motion that `libinput debug-events` printed,
# grouped by the motion the device sent. A motion line ends in "DX/ DY (+UX/ +UY)": what the
# desktop's pointer acceleration made of the motion, then the motion as the device sent it.
# Prints one line per distinct (UX, UY), in order of first appearance:
#   UX UY COUNT RATIO
# where RATIO is the median of DX/UX (libinput's acceleration factor; 0 when UX is 0).
/POINTER_MOTION/ {
    line = $0
    gsub(/[\/()]/, " ", line)
    k = split(line, f, " ")
    key = (f[k - 1] + 0) " " (f[k] + 0)
    if (!(key in count)) order[++keys] = key
    count[key]++
    ratios[key, count[key]] = f[k - 1] + 0 != 0 ? (f[k - 3] + 0) / (f[k - 1] + 0) : 0
}
END {
    for (i = 1; i <= keys; i++) {
        key = order[i]
        m = count[key]
        # Insertion sort of this pair's factors: a few hundred values at most.
        for (a = 1; a <= m; a++) r[a] = ratios[key, a]
        for (a = 2; a <= m; a++) {
            v = r[a]
            for (b = a - 1; b >= 1 && r[b] > v; b--) r[b + 1] = r[b]
            r[b + 1] = v
        }
        printf "%s %d %.2f\n", key, m, r[int((m + 1) / 2)]
    }
}
