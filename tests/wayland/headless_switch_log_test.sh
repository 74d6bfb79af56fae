#!/bin/sh
# `garvish --headless` in a real sway session (headless backend): each time focus moves to
# a window of another application, the log has one line with the application and the mapping.
#   headless_switch_log_test.sh GARVISH TEST_TOPLEVEL_CLIENT
set -u
bin=$1
client=$2
fail() { echo "$*"; echo "--- garvish's output:"; cat "$tmp/out" 2>/dev/null; exit 1; }
. "$(dirname "$0")/sway_session.sh"
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_DATA_DIRS="$tmp/none"
mkdir -p "$XDG_CONFIG_HOME/garvish"
cat > "$XDG_CONFIG_HOME/garvish/defaults.json" <<'JSON'
{"mappings": [{"name": "Desktop", "entries": {}},
              {"name": "garvish.test.game", "entries": {}}],
 "selected": 0}
JSON

"$client" garvish.test.game "Game" & pids="$pids $!"
sleep 0.3
"$client" garvish.test.editor "Editor" & pids="$pids $!"
sleep 0.3

# The log reaches standard error only on a terminal: script(1) gives it one.
script -qfec "$bin --headless" "$tmp/out" >/dev/null 2>&1 &
pids="$pids $!"
tries=0
until grep -q 'follows the application in front through the Wayland' "$tmp/out" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && fail "no line naming the wlroots backend"
    sleep 0.1
done

expect_line() {
    tries=0
    until grep -q "$1" "$tmp/out"; do
        tries=$((tries + 1))
        [ $tries -gt 50 ] && fail "missing log line: $1"
        sleep 0.1
    done
}
swaymsg -q '[app_id="garvish.test.game"] focus' || fail "swaymsg failed"
expect_line 'Application in front: garvish.test.game; mapping "garvish.test.game"\.'
swaymsg -q '[app_id="garvish.test.editor"] focus' || fail "swaymsg failed"
expect_line 'Application in front: garvish.test.editor; mapping "Desktop"\.'
[ "$(grep -c 'Application in front:' "$tmp/out")" -eq 2 ] || fail "expected one line per switch"
echo ok
