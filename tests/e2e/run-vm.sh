#!/bin/sh
# run-vm.sh OUT_DIR SCENARIOS PROGRAM...
# Boots Debian's kernel under qemu (TCG) with an initramfs holding the given programs and
# runs the scenarios (comma-separated) in one boot. The kernel and init write to
# OUT_DIR/console.log; results, notes and per-scenario logs go to OUT_DIR/results.log,
# which check-scenario.sh reads. Fails when the machine does not finish.
set -eu
out=$1
scenarios=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)

"$here/fetch-kernel.sh" "$out/kernel"
"$here/make-initramfs.sh" "$out/initramfs.cpio" "$out/kernel" "$scenarios" "$@"

rm -rf "$out/console.log" "$out/results.log" "$out/measurements.txt" "$out/artefacts.tar" \
    "$out/artefacts"
started=$(date +%s)
status=0
timeout 660 qemu-system-x86_64 -accel tcg -smp 2 -m 1024 -no-reboot \
    -display none -monitor none \
    -serial "file:$out/console.log" -serial "file:$out/results.log" \
    -serial "file:$out/artefacts.tar" \
    -kernel "$out/kernel/vmlinuz" -initrd "$out/initramfs.cpio" \
    -append "console=ttyS0 panic=-1 loglevel=4" || status=$?
echo "virtual machine ran $(($(date +%s) - started)) s (qemu status $status)"

# The scenarios' pictures, one archive after the other.
mkdir -p "$out/artefacts"
tar xf "$out/artefacts.tar" -i -C "$out/artefacts" 2>/dev/null || true
ls "$out/artefacts" | sed "s|^|artefact: $out/artefacts/|"

# The figures measured in the machine, also kept for the test command to print.
grep '^@@NOTE ' "$out/results.log" | sed 's/^@@NOTE /note: /' > "$out/measurements.txt" || true
cat "$out/measurements.txt"
grep '^@@RESULT ' "$out/results.log" | sed 's/^@@RESULT /result: /' || true
if ! grep -q '^@@DONE' "$out/results.log"; then
    echo "the virtual machine did not finish its scenarios; end of its console:"
    tail -n 60 "$out/console.log"
    exit 1
fi
