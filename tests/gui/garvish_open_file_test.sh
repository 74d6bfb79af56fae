#!/bin/sh
# garvish FILE on a real X server: with garvish running, a second start hands the mapping
# file over (status 0) and the running garvish imports it into its list, which it saves;
# without one, a new garvish imports the files it is started with. Status 77 (skipped) where
# the device rules are not installed, since garvish then shows its rules alert.
set -u
bin=$1
. "$(dirname "$0")/garvish_x_session.sh"
has_window() { xdotool search --onlyvisible --name '^Garvish$' >/dev/null 2>&1; }
# The rules alert comes alone, before the mapper's window of the same title (an error
# sheet on that window is a dialog too, but comes with it).
has_alert() {
    alert=1
    for w in $(xdotool search --onlyvisible --name '^Garvish$' 2>/dev/null); do
        type=$(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null)
        case $type in
            *DIALOG*) alert=0 ;;
            *NORMAL*) return 1 ;;
        esac
    done
    return $alert
}
saved() { grep -q "\"name\":\"$1\"" "$XDG_CONFIG_HOME/garvish/defaults.json" 2>/dev/null; }
mapping() { printf '{"name": "%s", "entries": {"1118:721:1~Button 1": {"type": "key press", "key": %s}}}\n' "$1" "$2" >"$3"; }

start() {
    QT_QPA_PLATFORM=xcb "$bin" "$@" >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    wait_for 200 has_window || fail "no window within 20 s"
    if has_alert; then
        echo "the device rules are not installed here: garvish shows its alert (skipped)"
        exit 77
    fi
}

# Handed over to the running garvish; a name that is not UTF-8 (Latin-1 "café") too.
start
mkdir "$tmp/files"
mapping Racing 49 "$tmp/files/Racing.garvish"
(cd "$tmp/files" && QT_QPA_PLATFORM=xcb "$bin" Racing.garvish >"$tmp/out2" 2>"$tmp/err2")
[ $? -eq 0 ] || fail "the second start exited with $?"
wait_for 100 saved Racing || fail "the running garvish did not import the file"
latin1=$(printf 'caf\351.garvish')
mapping Cafe 52 "$tmp/files/$latin1"
(cd "$tmp/files" && QT_QPA_PLATFORM=xcb "$bin" "$latin1" >"$tmp/out2" 2>"$tmp/err2")
[ $? -eq 0 ] || fail "the second start with a Latin-1 name exited with $?"
wait_for 100 saved Cafe || fail "the running garvish did not import the file named in Latin-1"
kill -0 $pid 2>/dev/null || fail "the first garvish ended"
stop

# Several files at start, a bad one among them: the good ones come in, in order.
mapping Flying 50 "$tmp/files/Flying.garvish"
printf '{"name": ' >"$tmp/files/Broken.garvish"
mapping Desk 51 "$tmp/files/Desk.garvish"
summer=$(printf '\351t\351.garvish')
mapping Summer 53 "$tmp/files/$summer"
start "$tmp/files/Flying.garvish" "$tmp/files/Broken.garvish" "$tmp/files/$summer" \
      "$tmp/files/Desk.garvish"
wait_for 100 saved Desk || fail "the files named at start were not imported"
saved Flying || fail "Flying was not imported"
saved Summer || fail "the file named in Latin-1 was not imported at start"
grep -q Broken "$XDG_CONFIG_HOME/garvish/defaults.json" && fail "the broken file left a trace"
order=$(grep -o '"name":"[A-Za-z()]*"' "$XDG_CONFIG_HOME/garvish/defaults.json" | tr '\n' ' ')
[ "$order" = '"name":"(default)" "name":"Racing" "name":"Cafe" "name":"Flying" "name":"Summer" "name":"Desk" ' ] ||
    fail "list is $order"
stop
echo ok
