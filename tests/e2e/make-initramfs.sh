#!/bin/sh
# make-initramfs.sh OUT.cpio KERNEL_DIR SCENARIOS PROGRAM...
# Builds the virtual machine's initramfs: busybox, the kernel modules the scenarios load
# (with their dependencies from modules.dep), systemd-udevd, evtest, strace, the given programs and
# every shared library they need (found with ldd), the scenario scripts and /init.
set -eu
out=$1
kernel=$2
scenarios=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
version=$(cat "$kernel/version")
moddir="$kernel/root/lib/modules/$version"

root=$(mktemp -d "${TMPDIR:-/tmp}/garvish-e2e-root.XXXXXX")
trap 'rm -rf "$root"' EXIT
chmod 0755 "$root"  # the unprivileged user of the no-rights scenario must reach /usr/bin

# Debian's merged /usr: the library paths ldd prints resolve through these links.
mkdir -p "$root/usr/bin" "$root/usr/sbin" "$root/usr/lib" "$root/usr/lib64" \
         "$root/etc" "$root/proc" "$root/sys" "$root/dev" "$root/run" "$root/tmp" \
         "$root/root" "$root/e2e" "$root/var/log"
for d in bin sbin lib lib64; do ln -s "usr/$d" "$root/$d"; done

copy_file() {  # copy_file SOURCE [DEST]: same path inside the image unless DEST is given
    dest="$root${2:-$1}"
    mkdir -p "$(dirname "$dest")"
    cp -L "$1" "$dest"
}

copy_libraries() {  # copy_libraries PATH: the shared libraries PATH needs
    ldd "$1" 2>/dev/null | awk '/=> \// { print $3 } /^\t\/.*ld-linux/ { print $1 }' |
    while read -r lib; do
        [ -e "$root$lib" ] || copy_file "$lib"
    done
}
copy_program() {  # copy_program PATH NAME: into /usr/bin, with its libraries
    copy_file "$1" "/usr/bin/$2"
    copy_libraries "$1"
}

copy_file /bin/busybox /usr/bin/busybox
copy_program "$(command -v evtest)" evtest
# evtest's output is block-buffered in a file; stdbuf makes it line-buffered.
copy_program "$(command -v stdbuf)" stdbuf
copy_file /usr/libexec/coreutils/libstdbuf.so
# libinput reads the event poster's device as a desktop would (mapper scenario), with its
# device quirks.
debug_events=/usr/libexec/libinput/libinput-debug-events
if [ -x "$debug_events" ]; then
    copy_program "$debug_events" libinput-debug-events
    mkdir -p "$root/usr/share/libinput"
    cp /usr/share/libinput/*.quirks "$root/usr/share/libinput/"
fi
# strace counts the driver's system calls in the measure scenario.
if command -v strace > /dev/null; then copy_program "$(command -v strace)" strace; fi
udevadm=$(command -v udevadm || echo /bin/udevadm)
copy_program "$udevadm" udevadm
ln -s udevadm "$root/usr/bin/systemd-udevd"
for program in "$@"; do
    copy_program "$program" "$(basename "$program")"
done

# Modules: each wanted module after everything it depends on, in loading order.
resolve() {  # resolve NAME: prints the relative paths to load, dependencies first
    local path dep
    path=$(awk -F: -v m="/$1.ko:" 'index($1 ":", m) { print $1; exit }' \
           "$moddir/modules.dep")
    [ -n "$path" ] || { echo "make-initramfs: module $1 not in modules.dep" >&2; exit 1; }
    for dep in $(awk -F: -v p="$path" '$1 == p { print $2 }' "$moddir/modules.dep"); do
        resolve "$(basename "$dep" .ko)"
    done
    echo "$path"
}
write_module_list() {  # write_module_list FILE NAME...
    list=$1
    shift
    : > "$list.tmp"
    for m in "$@"; do resolve "$m" >> "$list.tmp"; done
    awk '!seen[$0]++' "$list.tmp" > "$list"
    rm -f "$list.tmp"
    while read -r path; do
        copy_file "$moddir/$path" "/lib/modules/$version/$path"
    done < "$list"
}
# The pad's bus, the virtual gamepad's and the event posters' devices, evdev readers.
write_module_list "$root/e2e/modules.list" usbip-core vhci-hcd uhid uinput evdev hid-generic
# The kernel's own driver of the same pad, loaded only for the comparison at the very end.
write_module_list "$root/e2e/modules-xpad.list" xpad

# The desktop of the windowed scenario: an X server that reads the kernel's input devices as
# a desktop's does (so that what garvish posts through uinput moves its pointer), a window
# manager, xdotool, the Qt platform plugin, a font, and garvish's device rules.
case ",$scenarios," in
    *,journey,*) . "$here/desktop/add-desktop.sh" ;;
esac

cp "$here"/vm/*.sh "$here"/vm/*.awk "$root/e2e/"
cp "$here/vm/init" "$root/init"
cp "$here/vm/startup-packets.txt" "$here/vm/differential-steps.txt" \
    "$here/vm/series-steps.txt" "$root/e2e/"
chmod +x "$root/init"
echo "$scenarios" | tr ',' '\n' > "$root/e2e/scenarios"

(cd "$root" && find . | busybox cpio -o -H newc 2>/dev/null) > "$out.tmp"
mv "$out.tmp" "$out"
