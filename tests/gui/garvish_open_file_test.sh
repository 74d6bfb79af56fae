#!/bin/sh
# garvish FILE on a real X server: with garvish running, a second start hands the mapping
# file over (status 0) and the running garvish imports it into its list, which it saves;
# without one, a new garvish imports the files it is started with. Status 77 (skipped) where
# the device rules are not installed, since garvish then shows its rules alert.
set -u
bin=$1
. "$(dirname "$0")/garvish_x_session.sh"
has_window() { xdotool search --onlyvisible --name '^Garvish$' >/dev/null 2>&1; }
has_alert() { xdotool search --onlyvisible --name '^Garvish$' >/dev/null 2>&1 &&
              ! xdotool search --onlyvisible --name '^XBox One Controller' >/dev/null 2>&1; }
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

# Handed over to the running garvish.
start
mkdir "$tmp/files"
mapping Racing 49 "$tmp/files/Racing.garvish"
(cd "$tmp/files" && QT_QPA_PLATFORM=xcb "$bin" Racing.garvish >"$tmp/out2" 2>"$tmp/err2")
[ $? -eq 0 ] || fail "the second start exited with $?"
wait_for 100 saved Racing || fail "the running garvish did not import the file"
kill -0 $pid 2>/dev/null || fail "the first garvish ended"
stop

# Several files at start, a bad one among them: the good ones come in, in order.
mapping Flying 50 "$tmp/files/Flying.garvish"
printf '{"name": ' >"$tmp/files/Broken.garvish"
mapping Desk 51 "$tmp/files/Desk.garvish"
start "$tmp/files/Flying.garvish" "$tmp/files/Broken.garvish" "$tmp/files/Desk.garvish"
wait_for 100 saved Desk || fail "the files named at start were not imported"
saved Flying || fail "Flying was not imported"
grep -q Broken "$XDG_CONFIG_HOME/garvish/defaults.json" && fail "the broken file left a trace"
order=$(grep -o '"name":"[A-Za-z()]*"' "$XDG_CONFIG_HOME/garvish/defaults.json" | tr '\n' ' ')
[ "$order" = '"name":"(default)" "name":"Racing" "name":"Flying" "name":"Desk" ' ] ||
    fail "list is $order"
stop
echo ok
