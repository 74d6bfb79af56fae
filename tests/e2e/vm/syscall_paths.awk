# Reads a trace of `strace -f -y` and prints "TOTAL HOT REPORTS": every system call, the
# calls on the hot path, and the uinput writes (one per report); then a line with the count
# of each call. The hot path of a report
# runs from the wake-up (the epoll_wait that returned), or from the previous report's uinput
# write in the same wake-up, to its own uinput write, both counted.
{
    line = $0
    tid = ""
    if (match(line, /^[0-9]+ +/)) {           # the thread id that -f puts first
        tid = substr(line, 1, RLENGTH)
        line = substr(line, RLENGTH + 1)
    }
    if (line ~ /^(\+\+\+|---)/) next          # exits and signals are no calls
    if (line ~ /^<\.\.\. [a-z_0-9]+ resumed>/) next  # counted where it started
    name = line
    sub(/\(.*/, "", name)
    if (name !~ /^[a-z_0-9]+$/) next
    total++
    count[name]++
    # A path belongs to one thread; another thread's calls are not on it.
    if (name == "epoll_wait") { path[tid] = 1; next }
    if (path[tid] > 0) path[tid]++
    if (name == "write" && line ~ /<\/dev\/uinput>/) {
        reports++
        hot += path[tid]
        path[tid] = 0
        inwake[tid] = 1
    }
    else if (path[tid] == 0 && inwake[tid]) path[tid] = 1
}
END {
    printf "%d %d %d\n", total, hot, reports
    sep = ""
    for (name in count) { printf "%s%s %d", sep, name, count[name]; sep = ", " }
    print ""
}
