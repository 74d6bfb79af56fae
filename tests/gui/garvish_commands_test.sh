#!/bin/sh
# garvish --mapping, --simulate and --status on a real X server: each goes to the running
# garvish and is answered by it; the mapping is put in effect as the user's choice (and
# saved as "selected"), an unknown name changes nothing and exits with status 1, files named
# with a command are imported before it runs, and --status with no garvish running says so.
set -u
bin=$1
. "$(dirname "$0")/garvish_x_session.sh"
has_window() { xdotool search --onlyvisible --name '^Garvish$' >/dev/null 2>&1; }
settings="$XDG_CONFIG_HOME/garvish/defaults.json"
saved() { grep -q "\"name\":\"$1\"" "$settings" 2>/dev/null; }
selected() { sed -n 's/.*"selected": *\([0-9-]*\).*/\1/p' "$settings"; }
mapping() { printf '{"name": "%s", "entries": {"1118:721:1~Button 1": {"type": "key press", "key": %s}}}\n' "$1" "$2" >"$tmp/$1.garvish"; }
run() {  # run ARGS...: a later start; its status in $status, its output in out2 and err2
    QT_QPA_PLATFORM=xcb "$bin" "$@" >"$tmp/out2" 2>"$tmp/err2"
    status=$?
}

run --status
[ $status -eq 1 ] && grep -q 'no garvish is running' "$tmp/err2" ||
    fail "--status without a garvish: status $status, $(cat "$tmp/err2")"
[ -e "$XDG_RUNTIME_DIR/garvish.lock" ] && fail "--status left a lock file behind"

QT_QPA_PLATFORM=xcb "$bin" --mapper-only >"$tmp/out" 2>"$tmp/err" &
pid=$!
wait_for 200 has_window || fail "no window within 20 s"

mapping Racing 49
mapping Snow 50
run "$tmp/Racing.garvish" "$tmp/Snow.garvish"
[ $status -eq 0 ] || fail "handing over the files: status $status"
wait_for 100 saved Snow || fail "the files were not imported"

run --mapping Racing
[ $status -eq 0 ] || fail "--mapping Racing: status $status, $(cat "$tmp/err2")"
run --status
[ $status -eq 0 ] || fail "--status: status $status"
grep -qx 'mapping: Racing' "$tmp/out2" || fail "--status after --mapping Racing: $(cat "$tmp/out2")"
grep -qx 'simulation: off' "$tmp/out2" || fail "--status shows no simulation line: $(cat "$tmp/out2")"
racing=$(selected)
[ -n "$racing" ] && [ "$racing" != 0 ] || fail "\"selected\" was not saved: $(cat "$settings")"

# An unknown name: said, status 1, nothing changed.
run --mapping Nowhere --simulate on
[ $status -eq 1 ] && grep -q 'no mapping named "Nowhere"' "$tmp/err2" ||
    fail "--mapping Nowhere: status $status, $(cat "$tmp/err2")"
run --status
grep -qx 'mapping: Racing' "$tmp/out2" && grep -qx 'simulation: off' "$tmp/out2" ||
    fail "an unknown name changed something: $(cat "$tmp/out2")"
[ "$(selected)" = "$racing" ] || fail "an unknown name changed \"selected\""

# Files first, then the command that names what they bring; --status in the same start.
mapping Fresh 51
run --mapping Fresh --status "$tmp/Fresh.garvish"
[ $status -eq 0 ] || fail "--mapping Fresh with its file: status $status, $(cat "$tmp/err2")"
grep -qx 'mapping: Fresh' "$tmp/out2" || fail "the file was not imported first: $(cat "$tmp/out2")"

run --simulate sometimes
[ $status -eq 2 ] || fail "--simulate sometimes: status $status"

kill -0 $pid 2>/dev/null || fail "the running garvish ended"
stop
echo ok
