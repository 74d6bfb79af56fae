# Every absolute value evtest saw lies within the range the device announced, every key
# value is 0 or 1, and only announced codes were used.
function fail(why) { print why; failed = 1; exit 1 }
/^  Event type 1 / { section = "key"; next }
/^  Event type 3 / { section = "abs"; next }
/^  Event type / { section = ""; next }
/^    Event code / && section == "key" { key[$3 + 0] = 1; next }
/^    Event code / && section == "abs" { axis = $3 + 0; abs[axis] = 1; next }
/^      Min / && section == "abs" { min[axis] = $2 + 0; next }
/^      Max / && section == "abs" { max[axis] = $2 + 0; next }
/^Event: time / {
    type = $5 + 0; code = $8 + 0; value = $NF + 0
    if (type == 1) {
        keys_seen++
        if (!(code in key)) fail("key event on unannounced code " code)
        if (value != 0 && value != 1) fail("key " code " got value " value)
    }
    if (type == 3) {
        abs_seen++
        if (!(code in abs)) fail("absolute event on unannounced axis " code)
        if (value < min[code] || value > max[code])
            fail("axis " code " got " value ", outside " min[code] ".." max[code])
    }
}
END {
    if (failed) exit 1
    print "key events " keys_seen ", axis events " abs_seen ", all within range"
    if (abs_seen == 0) fail("no axis event at all: the random reports did not reach the gamepad")
}
