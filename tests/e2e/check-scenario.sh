#!/bin/sh
# check-scenario.sh RESULTS_LOG NAME: the outcome of one scenario of the last boot, with
# its log; exit 0 when it passed, 77 when it was skipped, 1 otherwise.
set -eu
results=$1
name=$2
grep "^@@NOTE " "$results" | sed 's/^@@NOTE /note: /' || true
line=$(grep "^@@RESULT $name " "$results" || true)
grep "^@@LOG $name " "$results" | sed "s/^@@LOG $name //" || true
echo "${line:-no result for $name}"
case "$line" in
    "@@RESULT $name PASS"*) exit 0 ;;
    "@@RESULT $name SKIP"*) exit 77 ;;
    *) exit 1 ;;
esac
