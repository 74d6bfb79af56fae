# No rights: an ordinary user who may open the pad but not /dev/uinput is told so in one
# line that names /dev/uinput and the virtual game pad (and at most one more, the mapper's);
# the driver then exits with a failure status or keeps running what works, but does not
# crash.
scenario_norights() {
    d=$1
    pad_start "$d/pad.log"
    pad_attach_and_wait || return
    chmod 0666 "$(usb_node)"
    chmod 0600 /dev/uinput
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
        [ "$status" != 0 ] || fail "exited with status 0 although /dev/uinput could not be opened"
        [ "$status" -lt 128 ] || fail "killed by signal $((status - 128))"
    fi
    cat "$d/garvish.out" "$d/garvish.err" | grep "/dev/uinput" > "$d/uinput-lines.txt"
    grep -q "game pad" "$d/uinput-lines.txt" || fail "no line names /dev/uinput and the game pad"
    [ "$(wc -l < "$d/uinput-lines.txt")" -le 2 ] || fail "the /dev/uinput message is repeated"
    chmod 0666 /dev/uinput
}
