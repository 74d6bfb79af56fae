#!/bin/sh
# garvish as a user runs it: --help, a wrong option, one clear line and a failure status
# when no display is reachable, and with --headless a clean exit (status 0) on SIGTERM and
# on SIGINT once its start-up has run, also as the driver alone and as the mapper alone;
# --mapper-only also goes without --headless (the windowed mapper, tested with X). No
# controller needs to be present.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config"

"$bin" --help | grep -q '^usage: garvish' || { echo "--help prints no usage"; exit 1; }
"$bin" --help | grep -q -- '--trace writes it to the systemd journal' ||
    { echo "--help does not say what --trace does"; exit 1; }
"$bin" --no-such-option 2>/dev/null
[ $? -eq 2 ] || { echo "a wrong option must exit with status 2"; exit 1; }
"$bin" --driver-only 2>"$tmp/err"
[ $? -eq 2 ] && grep -q -- '--driver-only goes with --headless' "$tmp/err" ||
    { echo "--driver-only without --headless must say so and exit with status 2"; exit 1; }
for args in "--headless --driver-only --mapper-only" "--driver-only --mapper-only"; do
    "$bin" $args 2>"$tmp/err"
    [ $? -eq 2 ] && grep -q -- '--driver-only' "$tmp/err" ||
        { echo "$args must say what is wrong and exit with status 2"; exit 1; }
done
# Mapping files are imported into the window's list; without windows that is refused.
"$bin" --headless "$tmp/Some.garvish" 2>"$tmp/err"
[ $? -eq 2 ] && grep -q 'imported by garvish with windows' "$tmp/err" ||
    { echo "--headless with a mapping file must say so and exit with status 2"; exit 1; }

# Without any display the windowed start, also the mapper's alone, says so in one line and
# fails, without a core.
for args in "" "--mapper-only"; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" $args >"$tmp/out" 2>"$tmp/err"
    status=$?
    [ $status -ne 0 ] && [ $status -lt 128 ] ||
        { echo "no display ($args): exit status $status"; exit 1; }
    [ "$(wc -l < "$tmp/err")" -eq 1 ] && grep -q 'no display found.*--headless' "$tmp/err" ||
        { echo "no display ($args): expected one line naming --headless, got:"; cat "$tmp/err"
          exit 1; }
done

for args in "--headless TERM" "--headless INT" "--headless --driver-only TERM" \
    "--headless --driver-only --trace INT"; do
    sig=${args##* }
    rm -f "$tmp/out" "$tmp/err"  # the last run's start-up line must not count
    # No display, and Qt told to use X: a headless run that touched Qt would abort.
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$bin" ${args% *} >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    # Start-up writes a line holding one space; wait for it (at most 20 s).
    tries=0
    until grep -q '^ $' "$tmp/out" 2>/dev/null; do
        tries=$((tries + 1))
        if [ $tries -gt 200 ] || ! kill -0 $pid 2>/dev/null; then
            kill -9 $pid 2>/dev/null
            echo "garvish did not start"; cat "$tmp/out" "$tmp/err"; exit 1
        fi
        sleep 0.1
    done
    kill -s $sig $pid
    wait $pid
    status=$?
    if [ $status -ne 0 ]; then
        echo "exit status $status after SIG$sig"; cat "$tmp/err"; exit 1
    fi
done

# The mapper alone builds no driver: no controller is looked for (no trace line), and it
# still stops cleanly.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$bin" --headless --mapper-only \
    >"$tmp/out" 2>"$tmp/err" &
pid=$!
sleep 1
kill -0 $pid 2>/dev/null || { echo "--mapper-only did not keep running"; cat "$tmp/err"; exit 1; }
kill -s TERM $pid
wait $pid
status=$?
[ $status -eq 0 ] || { echo "--mapper-only: exit status $status"; cat "$tmp/err"; exit 1; }
if grep -q idVendor "$tmp/out"; then
    echo "--mapper-only started the driver:"; cat "$tmp/out"; exit 1
fi
echo ok
