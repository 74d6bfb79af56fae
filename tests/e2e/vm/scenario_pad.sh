# The emulated pad itself: the kernel enumerates it through vhci_hcd with the descriptors
# of a wired pad, udev announces it, and unplugging removes it.
scenario_pad() {
    d=$1
    pad_start "$d/pad.log"
    pad_attach_and_wait || return
    dev=
    for s in /sys/bus/usb/devices/*; do
        [ "$(cat "$s/idVendor" 2>/dev/null)" = 045e ] && dev=$s
    done
    [ -n "$dev" ] || { fail "no USB device with vendor 045e"; return; }
    [ "$(cat "$dev/idProduct")" = 02d1 ] || fail "product is $(cat "$dev/idProduct")"
    [ "$(cat "$dev/speed")" = 12 ] || fail "speed is $(cat "$dev/speed") Mb/s, not full speed"
    [ "$(cat "$dev/bNumInterfaces" | tr -d ' ')" = 3 ] || fail "not three interfaces"
    [ "$(cat "$dev/manufacturer")" = Microsoft ] || fail "manufacturer string is wrong"
    i0=$dev/$(basename "$dev"):1.0
    [ "$(cat "$i0/bInterfaceClass")/$(cat "$i0/bInterfaceSubClass")/$(cat "$i0/bInterfaceProtocol")" = ff/47/d0 ] ||
        fail "interface 0 is not of class ff/47/d0"
    [ -d "$i0/ep_01" ] && [ -d "$i0/ep_81" ] || fail "interface 0 lacks endpoints 01 and 81"
    [ "$(cat "$i0/ep_81/type")" = Interrupt ] || fail "endpoint 81 is not an interrupt endpoint"
    [ -z "$(ls "$i0/" | grep '^driver$')" ] || fail "a kernel driver took interface 0"
    udevadm info "$dev" > "$d/udev.txt" 2>&1
    grep -q "ID_VENDOR_ID=045e\|DEVNAME=" "$d/udev.txt" || fail "udev has no record of the pad"
    pad detach
    wait_until 10 sh -c '! ls /sys/bus/usb/devices/*/idVendor | xargs cat | grep -q 045e' ||
        fail "the pad is still there after unplugging"
    pad attach
    wait_until 20 usb_node > /dev/null || fail "the pad did not come back"
}
