# Reads evtest's output for the gamepad scenario, which starts from a report at rest. The
# first report's events come before split_time, the second's after it. Button 0 (A) is the
# lowest key code; the left stick's x is the axis whose value matches the dead-zone
# rescaling; the left trigger's axis goes from its minimum to its maximum. Nothing else moves.
function fail(why) { print why; failed = 1; exit 1 }
function near(a, b) { return a - b <= 2 && b - a <= 2 }
/^  Event type 1 / { section = "key"; next }
/^  Event type 3 / { section = "abs"; next }
/^  Event type / { section = ""; next }
/^    Event code / && section == "key" { code = $3 + 0; keys++; if (!(lowest_key) || code < lowest_key) lowest_key = code; next }
/^    Event code / && section == "abs" { axis = $3 + 0; axes++; axis_list[axes] = axis; next }
/^      Min / && section == "abs" { min[axis] = $2 + 0; next }
/^      Max / && section == "abs" { max[axis] = $2 + 0; next }
/^Event: time / {
    t = $3; sub(",", "", t); t += 0
    type = $5 + 0; code = $8 + 0; value = $NF + 0
    phase = (t < split_time + 0) ? 1 : 2
    if (type == 1) key_events[phase, code] = key_events[phase, code] " " value
    if (type == 3) { abs_last[phase, code] = value; abs_seen[phase, code] = 1 }
}
END {
    if (failed) exit 1
    print "keys=" keys " axes=" axes " button0=" lowest_key
    if (keys != 11) fail("expected 11 buttons (the d-pad is the hat; the guide button is one), evtest lists " keys)
    if (axes != 8) fail("expected 8 absolute axes (two sticks, two triggers, the hat), evtest lists " axes)
    if (key_events[1, lowest_key] != " 1") fail("A press: button " lowest_key " got \"" key_events[1, lowest_key] "\"")
    if (key_events[2, lowest_key] != " 0") fail("A release: button " lowest_key " got \"" key_events[2, lowest_key] "\"")
    for (k in key_events) { split(k, parts, SUBSEP); if (parts[2] != lowest_key) fail("unexpected key event on code " parts[2]) }
    # Left stick x = 16000: (16000 - 7849) / (32767 - 7849) of the way to the maximum.
    stick = -1; trigger = -1
    for (i = 1; i <= axes; i++) {
        a = axis_list[i]
        if (!((1, a) in abs_seen)) continue
        centre = (min[a] + max[a]) / 2
        expected = centre + (16000 - 7849) / (32767 - 7849) * (max[a] - centre)
        if (near(abs_last[1, a], expected)) stick = a
        else if (abs_last[1, a] == max[a]) trigger = a
        else fail("axis " a " moved to " abs_last[1, a] " on the first report")
        printf "axis %d first report %d (expected stick %.1f, max %d)\n", a, abs_last[1, a], expected, max[a]
    }
    if (stick < 0) fail("no axis moved to the left stick's rescaled value")
    if (trigger < 0) fail("no axis moved to its maximum for the left trigger")
    if (!((2, stick) in abs_seen) || !near(abs_last[2, stick], (min[stick] + max[stick]) / 2))
        fail("stick inside the dead zone: axis " stick " did not return to its centre")
    if (!((2, trigger) in abs_seen) || abs_last[2, trigger] != min[trigger])
        fail("released trigger: axis " trigger " did not return to its minimum")
    print "ok stick axis " stick ", trigger axis " trigger
}
