# run-one.sh NAME DIR: runs one scenario in its own shell (so that a hung scenario can be
# timed out by the caller) and writes its result line.
. /e2e/lib.sh
name=$1
FAILED=
SKIPPED=
. "/e2e/scenario_$name.sh"
"scenario_$name" "$2"
cleanup
if [ -n "$SKIPPED" ]; then
    line="@@RESULT $name SKIP $SKIPPED"
elif [ -n "$FAILED" ]; then
    line="@@RESULT $name FAIL $FAILED"
else
    line="@@RESULT $name PASS"
fi
echo "$line" > "$RESULTS"
echo "$line"
