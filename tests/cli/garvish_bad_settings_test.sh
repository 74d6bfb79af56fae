#!/bin/sh
# garvish --headless started on settings files that are hostile or unlucky: each start must
# end with status 0 on SIGTERM, the mappings must still be on disk (in the file, its link
# target or the copy moved aside), and nothing written may be more than a small multiple
# of what was there.
set -u
bin=$1
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "$case: $*"; [ -f "$tmp/err" ] && tail -n 20 "$tmp/err"; exit 1; }

mappings='"mappings": [{"name": "KeepMeOne", "entries": {}}, {"name": "KeepMeTwo", "entries": {}}]'
# An array nested $1 deep under an unknown key, after the two mappings.
deep() {
    awk -v n="$1" -v m="$mappings" 'BEGIN {
        printf "{%s, \"junk\": ", m
        for (i = 0; i < n; i++) printf "["
        for (i = 0; i < n; i++) printf "]"
        printf "}\n" }'
}

# Starts garvish, waits for the line holding one space that ends its start-up (at most
# 20 s), stops it with SIGTERM and expects status 0 within 20 s.
run_and_stop() {
    rm -f "$tmp/out" "$tmp/err"  # the last run's start-up line must not count
    XDG_CONFIG_HOME="$tmp/config" $as_user "$bin" --headless >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    tries=0
    until grep -q '^ $' "$tmp/out" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -gt 200 ] && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill -s TERM $pid 2>/dev/null
    tries=0
    while kill -0 $pid 2>/dev/null; do
        tries=$((tries + 1))
        if [ $tries -gt 200 ]; then
            kill -9 $pid; pid=
            fail "garvish did not stop on SIGTERM"
        fi
        sleep 0.1
    done
    wait $pid
    status=$?
    pid=
    [ $status -eq 0 ] || fail "exit status $status after SIGTERM"
}

# Bytes of all regular files below the settings folder.
bytes_on_disk() {
    find "$tmp/config" "$tmp/dotfiles" -type f -exec cat {} + 2>/dev/null | wc -c
}

# The mappings are in some regular file there.
mappings_kept() {
    grep -rlq KeepMeOne "$tmp/config" "$tmp/dotfiles" 2>/dev/null &&
        grep -rlq KeepMeTwo "$tmp/config" "$tmp/dotfiles" 2>/dev/null
}

# A settings file this user cannot read, as after one run with sudo: as root, garvish runs
# as nobody on a root-owned file of mode 0600; otherwise the file has mode 0.
nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
unreadable_settings() {
    echo "{$mappings}" >"$file"
    chmod 600 "$file"
    if [ "$(id -u)" -ne 0 ]; then
        chmod 000 "$file"
        return 0
    fi
    chmod 755 "$tmp"
    chown -R 65534:65534 "$tmp/config" "$tmp/dotfiles"
    chown 0:0 "$file"
    $nobody test -x "$bin" || return 1
    as_user=$nobody
}

for case in deep-65 deep-10000 deep-200000 fifo folder no-rights symlink stale-temporary plain; do
    rm -rf "$tmp/config" "$tmp/dotfiles"
    mkdir -p "$tmp/config/garvish" "$tmp/dotfiles"
    file="$tmp/config/garvish/defaults.json"
    has_mappings=yes
    as_user=
    case $case in
        deep-*) deep "${case#deep-}" >"$file" ;;
        fifo) mkfifo "$file"; has_mappings=no ;;
        folder) mkdir "$file"; has_mappings=no ;;
        no-rights)
            if ! unreadable_settings; then
                echo "$case: skipped, nobody cannot run $bin"
                continue
            fi ;;
        symlink)
            echo "{$mappings}" >"$tmp/dotfiles/garvish.json"
            ln -s ../../dotfiles/garvish.json "$file" ;;
        stale-temporary)
            echo "{$mappings}" >"$file"
            echo '{"mappi' >"$tmp/config/garvish/.defaults.json.x1Y2z3" ;;
        plain) echo "{$mappings}" >"$file" ;;
    esac
    before=$(bytes_on_disk)
    run_and_stop
    [ $case = no-rights ] && chmod 600 "$file"
    after=$(bytes_on_disk)

    if [ $has_mappings = yes ]; then
        mappings_kept || fail "the mappings are gone"
        # At most what was there, twice over (a copy moved aside plus a new file), and a little.
        [ "$after" -le $((2 * before + 4096)) ] || fail "$before bytes became $after"
    fi
    case $case in
        fifo) [ -p "$file" ] || fail "the FIFO was replaced" ;;
        folder) [ -d "$file" ] || fail "the folder was replaced" ;;
        no-rights)
            [ "$(cat "$file")" = "{$mappings}" ] || fail "the unreadable file was changed" ;;
        symlink)
            [ -L "$file" ] || fail "the link was replaced by a file"
            grep -q KeepMeOne "$tmp/dotfiles/garvish.json" || fail "the link target lost the mappings" ;;
        stale-temporary)
            [ -e "$tmp/config/garvish/.defaults.json.x1Y2z3" ] && fail "the stale temporary file is still there" ;;
        deep-*)
            ls "$tmp/config/garvish/" | grep -q '^defaults.json.unreadable-' ||
                fail "the file was not moved aside" ;;
    esac
done
echo ok
