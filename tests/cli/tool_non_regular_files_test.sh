#!/bin/sh
# garvish-tool describe and check-mapping given a FIFO or a folder instead of a file: each
# says so and fails with status 1 at once, instead of waiting in open() for a writer.
set -u
tool=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkfifo "$tmp/fifo"
mkdir "$tmp/folder"

for command in describe check-mapping; do
    for file in "$tmp/fifo" "$tmp/folder"; do
        timeout 10 "$tool" $command "$file" >"$tmp/out" 2>&1
        status=$?
        [ $status -eq 124 ] && { echo "$command $file: still waiting after 10 s"; exit 1; }
        [ $status -eq 1 ] || { echo "$command $file: exit status $status"; cat "$tmp/out"; exit 1; }
        grep -q 'is not a regular file' "$tmp/out" ||
            { echo "$command $file: no reason given"; cat "$tmp/out"; exit 1; }
    done
done
echo ok
