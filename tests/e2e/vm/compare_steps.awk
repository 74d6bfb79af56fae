# compare_steps.awk GARVISH_STEPS XPAD_STEPS (both from evdev_steps.awk, same sequence):
# for every report, garvish's virtual pad must send the same key codes with the same values
# and the same axes at the same fraction of their range (within 0.02) as the kernel's xpad
# driver, and all of a report's events in exactly one evdev frame (none for a report that
# changes nothing). Prints one line per report and fails on the first difference.
function fail(why) { print "FAIL " why; failed = 1; step_failed = 1 }
function abs(v) { return v < 0 ? -v : v }
FNR == 1 { file++ }
/^early-events / { next }
{
    name = $1
    if (file == 1) { order[++n] = name; g[name] = $0 } else x[name] = $0
}
END {
    for (i = 1; i <= n; i++) {
        name = order[i]
        step_failed = 0
        if (!(name in x)) { fail(name ": no xpad line"); continue }
        gn = split(g[name], gt, " "); xn = split(x[name], xt, " ")
        sub("frames=", "", gt[2]); sub("frames=", "", xt[2])
        gevents = gn - 2; xevents = xn - 2
        if (gevents != xevents) { fail(name ": garvish " g[name] " | xpad " x[name]); continue }
        if (gevents > 0 && gt[2] != 1) fail(name ": " gevents " events in " gt[2] " frames, not one")
        if (gevents == 0 && gt[2] != 0) fail(name ": " gt[2] " frames without events")
        for (k = 3; k <= gn; k++) {
            split(gt[k], ga, "="); split(xt[k], xa, "=")
            if (ga[1] != xa[1]) { fail(name ": code " ga[1] " where xpad has " xa[1]); break }
            if (ga[1] ~ /^K/ && ga[2] != xa[2]) fail(name ": " ga[1] " value " ga[2] ", xpad " xa[2])
            if (ga[1] ~ /^A/ && abs(ga[2] - xa[2]) > 0.02)
                fail(name ": " ga[1] " at " ga[2] " of its range, xpad at " xa[2])
        }
        if (!step_failed) print "same " g[name]
    }
    if (n == 0) fail("no reports")
    exit failed
}
