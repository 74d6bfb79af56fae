# No rights: an ordinary user who may open the pad but not /dev/uhid nor /dev/uinput is
# told so in one line that names /dev/uhid; the driver then exits with a failure status
# or keeps running what works, but does not crash.
scenario_norights() {
    d=$1
    pad_start "$d/pad.log"
    pad_attach_and_wait || return
    chmod 0666 "$(usb_node)"
    chmod 0600 /dev/uhid /dev/uinput
    mkdir -p /tmp/user-home && chown 1000:1000 /tmp/user-home
    HOME=/tmp/user-home XDG_CONFIG_HOME=/tmp/user-home/.config \
        garvish-e2e-pad run-as 1000 1000 garvish --headless > "$d/garvish.out" 2> "$d/garvish.err" &
    GARVISH_PID=$!
    sleep 5
    if garvish_alive && ! garvish_gone; then
        echo "still running after 5 s: kept what works"
        garvish_stop
        echo "status after SIGTERM: $GARVISH_STATUS (124: still running after 5 s)"
    else
        wait "$GARVISH_PID"
        status=$?
        GARVISH_PID=
        echo "exited with status $status"
        [ "$status" != 0 ] || fail "exited with status 0 although /dev/uhid could not be opened"
        [ "$status" -lt 128 ] || fail "killed by signal $((status - 128))"
    fi
    cat "$d/garvish.out" "$d/garvish.err" | grep "/dev/uhid" > "$d/uhid-lines.txt"
    [ -s "$d/uhid-lines.txt" ] || fail "no line names /dev/uhid"
    [ "$(wc -l < "$d/uhid-lines.txt")" -le 2 ] || fail "the /dev/uhid message is repeated"
    chmod 0666 /dev/uhid /dev/uinput
}
