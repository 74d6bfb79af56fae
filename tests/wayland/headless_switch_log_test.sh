#!/bin/sh
# `garvish --headless` in a real sway session (headless backend): each time focus moves to
# a window of another application, the log has one line with the application and the mapping.
#   headless_switch_log_test.sh GARVISH TEST_TOPLEVEL_CLIENT
set -u
bin=$1
client=$2
tmp=$(mktemp -d)
chmod 755 "$tmp"  # sway, perhaps as another user, reads its config and runtime folder here
runtime="$tmp/runtime"
mkdir -m 700 "$runtime"
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "$*"; echo "--- garvish's output:"; cat "$tmp/out" 2>/dev/null; exit 1; }

printf 'xwayland disable\ndefault_border none\n' > "$tmp/sway.config"
# sway refuses to run as root: then it runs as nobody, whose sockets root can reach.
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$runtime"
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi
env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman $as_user sway -c "$tmp/sway.config" \
    >"$tmp/sway.log" 2>&1 &
pids="$pids $!"
tries=0
until ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1 && ls "$runtime"/wayland-* >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && { cat "$tmp/sway.log"; fail "sway did not start"; }
    sleep 0.1
done
export XDG_RUNTIME_DIR="$runtime"
export WAYLAND_DISPLAY=$(basename "$(ls "$runtime"/wayland-? | head -1)")
export SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock | head -1)
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
unset DISPLAY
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
