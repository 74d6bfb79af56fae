# Sourced by the tests that run garvish on an X server: a settings and runtime folder of
# their own, removed at the end with the garvish in $pid, and the helpers they share.
tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }
wait_for() {  # wait_for TENTHS COMMAND...: until the command succeeds
    n=$1; shift
    while [ "$n" -gt 0 ]; do "$@" && return 0; sleep 0.1; n=$((n - 1)); done
    return 1
}
# Ends the garvish in $pid with SIGTERM: it must exit with status 0.
stop() {
    kill -TERM $pid
    wait $pid
    status=$?
    pid=
    [ $status -eq 0 ] || fail "status $status after SIGTERM"
}
