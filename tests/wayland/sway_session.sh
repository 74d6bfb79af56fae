# Sourced by the tests that run in a real sway session (headless backend): a folder of their
# own ($tmp, removed at the end with every process in $pids), sway started in it, and the
# session's variables exported as a desktop sets them. The test defines fail() first, and
# may set sway_config to lines of its own for the configuration.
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
printf 'xwayland disable\ndefault_border none\n%s\n' "${sway_config:-}" > "$tmp/sway.config"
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
