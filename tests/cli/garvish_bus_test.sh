#!/bin/sh
# garvish --headless --mapper-only on a private session bus, driven with gdbus as a script
# would: the object introspects, lists the mappings, puts one in effect (saved as the user's
# choice), refuses an unknown name, switches simulation, and announces both changes with
# PropertiesChanged; garvish --mapping and --status reach it through the bus. On a bus that
# lets other users in, a caller of another uid is refused.
# Status 77 (skipped) without dbus-daemon or gdbus.
set -u
bin=$1
for tool in dbus-daemon gdbus; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool here (skipped)"; exit 77; }
done
tmp=$(mktemp -d)
chmod 755 "$tmp"
pids=
trap 'kill $pids 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/err" 2>/dev/null; exit 1; }
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/garvish"

# A bus of its own that also lets other users connect, so that garvish's own check is what
# refuses them.
cat >"$tmp/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$tmp/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$tmp/bus.conf" --fork --print-pid=3 3>"$tmp/bus.pid" >/dev/null ||
    fail "no bus"
pids="$(cat "$tmp/bus.pid")"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/bus"
chmod 666 "$tmp/bus"

printf '{"mappings": [{"name": "(default)", "entries": {}}, {"name": "Racing", "entries": {}}, {"name": "Caf\\u00e9", "entries": {}}], "selected": 0}\n' \
    >"$XDG_CONFIG_HOME/garvish/defaults.json"
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --headless --mapper-only >"$tmp/out" 2>"$tmp/err" &
pid=$!
pids="$pids $pid"
call() {  # call METHOD ARGS...
    gdbus call --session --dest org.garvish.Mapper --object-path /org/garvish/Mapper \
        --method "$@" >"$tmp/reply" 2>"$tmp/error"
}
tries=0
until call org.freedesktop.DBus.Peer.Ping; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] && kill -0 $pid 2>/dev/null || fail "garvish did not come onto the bus"
    sleep 0.1
done

gdbus introspect --session --dest org.garvish.Mapper --object-path /org/garvish/Mapper \
    --xml >"$tmp/xml" || fail "no introspection"
for part in '<interface name="org.garvish.Mapper">' '<method name="ListMappings">' \
    '<method name="SetMapping">' '<method name="SetSimulating">' \
    '<property name="Mapping" type="s" access="read">' \
    '<property name="Simulating" type="b" access="read">' \
    '<property name="Pads" type="as" access="read">'; do
    grep -qF "$part" "$tmp/xml" || fail "the introspection lacks $part"
done

call org.garvish.Mapper.ListMappings || fail "ListMappings: $(cat "$tmp/error")"
[ "$(cat "$tmp/reply")" = "(['(default)', 'Racing', 'Café'],)" ] ||
    fail "ListMappings answered $(cat "$tmp/reply")"

timeout 10 gdbus monitor --session --dest org.garvish.Mapper >"$tmp/signals" 2>/dev/null &
monitor=$!
pids="$pids $monitor"
sleep 0.5
call org.garvish.Mapper.SetMapping 'Café' || fail "SetMapping: $(cat "$tmp/error")"
call org.garvish.Mapper.SetMapping Nowhere && fail "an unknown name was taken"
grep -q 'org.garvish.Mapper.Error.NoSuchMapping' "$tmp/error" ||
    fail "an unknown name: $(cat "$tmp/error")"
call org.garvish.Mapper.SetSimulating false || fail "SetSimulating: $(cat "$tmp/error")"
call org.freedesktop.DBus.Properties.GetAll org.garvish.Mapper || fail "GetAll"
[ "$(cat "$tmp/reply")" = "({'Mapping': <'Café'>, 'Simulating': <false>, 'Pads': <@as []>},)" ] ||
    fail "the properties are $(cat "$tmp/reply")"
grep -q '"selected": 2' "$XDG_CONFIG_HOME/garvish/defaults.json" ||
    fail "the choice was not saved: $(cat "$XDG_CONFIG_HOME/garvish/defaults.json")"
sleep 0.5
kill $monitor 2>/dev/null
grep -q "PropertiesChanged ('org.garvish.Mapper', {'Mapping': <'Café'>}" "$tmp/signals" ||
    fail "no PropertiesChanged for Mapping: $(cat "$tmp/signals")"
grep -q "PropertiesChanged ('org.garvish.Mapper', {'Simulating': <false>}" "$tmp/signals" ||
    fail "no PropertiesChanged for Simulating: $(cat "$tmp/signals")"

# garvish's own commands reach the headless one through the bus, with no display.
cli() { env -u DISPLAY -u WAYLAND_DISPLAY "$bin" "$@" >"$tmp/reply" 2>"$tmp/error"; }
cli --mapping Racing --status || fail "--mapping Racing: $(cat "$tmp/error")"
grep -qx 'mapping: Racing' "$tmp/reply" && grep -qx 'simulation: off' "$tmp/reply" ||
    fail "--status through the bus: $(cat "$tmp/reply")"
cli --mapping Nowhere --simulate on && fail "--mapping Nowhere through the bus was taken"
grep -q 'no mapping named "Nowhere"' "$tmp/error" || fail "--mapping Nowhere: $(cat "$tmp/error")"
cli --mapping 'Café' || fail "--mapping back: $(cat "$tmp/error")"

# Another user on the same bus: refused, nothing changed.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
    other() {
        setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$tmp" \
            gdbus call --session --dest org.garvish.Mapper --object-path /org/garvish/Mapper \
            --method "$@" >"$tmp/reply" 2>"$tmp/error"
    }
    other org.garvish.Mapper.SetMapping Racing && fail "another user switched the mapping"
    grep -q 'AccessDenied' "$tmp/error" || fail "another user: $(cat "$tmp/error")"
    other org.freedesktop.DBus.Properties.Get org.garvish.Mapper Mapping &&
        fail "another user read the mapping"
    other org.garvish.Mapper.ListMappings && fail "another user listed the mappings"
    call org.freedesktop.DBus.Properties.Get org.garvish.Mapper Mapping
    [ "$(cat "$tmp/reply")" = "(<'Café'>,)" ] || fail "another user changed the mapping"
else
    echo "not root: a caller of another uid was not tried"
fi

kill -TERM $pid
wait $pid || fail "garvish did not stop cleanly"
echo ok
