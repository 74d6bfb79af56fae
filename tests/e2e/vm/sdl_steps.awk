# sdl_steps.awk STEP_TIMES EXPECTED SDL_OUTPUT: what SDL's game-controller API reported for
# each input step. EXPECTED has "NAME CONTROLS" lines ("a+", "dpup+,dpright+", "leftx-",
# "-" for nothing); each step's SDL events (by time, as in evdev_steps.awk) become the set of
# controls they touched with the sign of their last value ("+" pressed or positive), which
# must be exactly the expected set. Steps named ".../rest" are not checked.
function fail(why) { print "FAIL " why; failed = 1 }
function sorted(list,    parts, m, a, b, v, out) {
    m = split(list, parts, ",")
    for (a = 2; a <= m; a++) {
        v = parts[a]
        for (b = a - 1; b >= 1 && parts[b] > v; b--) parts[b + 1] = parts[b]
        parts[b + 1] = v
    }
    out = ""
    for (a = 1; a <= m; a++) out = out (a > 1 ? "," : "") parts[a]
    return out == "" ? "-" : out
}
FILENAME == ARGV[1] { n++; step_time[n] = $1 + 0; step_name[n] = $2; next }
FILENAME == ARGV[2] { expected[$1] = $2; next }
/^[0-9]+\.[0-9]+ (button|axis) / {
    t = $1 + 0; s = 0
    for (i = 1; i <= n; i++) if (step_time[i] <= t) s = i
    if (s == 0) next
    v = $4 + 0
    last[s, $3] = v > 0 ? "+" : (v < 0 ? "-" : "0")
    touched[s] = touched[s] SUBSEP $3
}
END {
    checked = 0
    for (i = 1; i <= n; i++) {
        name = step_name[i]
        if (name ~ /\/rest$/) continue
        if (!(name in expected)) { fail(name ": no expectation"); continue }
        got = ""
        m = split(touched[i], controls, SUBSEP)
        delete seen
        for (c = 2; c <= m; c++) {
            if (controls[c] in seen) continue
            seen[controls[c]] = 1
            if (last[i, controls[c]] == "0") continue
            got = got (got == "" ? "" : ",") controls[c] last[i, controls[c]]
        }
        got = sorted(got); want = sorted(expected[name] == "-" ? "" : expected[name])
        checked++
        if (got != want) fail(name ": SDL reported " got ", expected " want)
        else print "ok " name " " got
    }
    if (checked == 0) fail("no steps")
    exit failed
}
