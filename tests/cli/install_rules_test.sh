#!/bin/sh
# garvish-install-rules refuses what it must refuse before it touches anything: a wrong
# command line, and any source of its own choosing when run through pkexec.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
expect() {  # expect STATUS PATTERN -- command...
    want=$1; pattern=$2; shift 3
    "$@" >"$tmp/out" 2>"$tmp/err"
    got=$?
    [ $got -eq "$want" ] || { echo "$*: status $got, expected $want"; cat "$tmp/err"; exit 1; }
    grep -q "$pattern" "$tmp/err" || { echo "$*: no \"$pattern\" in:"; cat "$tmp/err"; exit 1; }
}
expect 2 usage -- "$bin" --bogus
expect 2 usage -- "$bin" --from only-one
expect 2 "not accepted through pkexec" -- env PKEXEC_UID=1000 "$bin" --from "$tmp" "$tmp/c"
if [ "$(id -u)" -ne 0 ]; then
    expect 1 "must run as root" -- "$bin" --from "$tmp" "$tmp/c"
else
    expect 1 "no classifier" -- "$bin" --from "$tmp" "$tmp/missing"
    touch "$tmp/c"
    expect 1 "no rules files" -- "$bin" --from "$tmp/empty" "$tmp/c"
fi
echo ok
