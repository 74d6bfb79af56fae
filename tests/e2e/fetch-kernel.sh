#!/bin/sh
# fetch-kernel.sh DEST: unpacks Debian's current kernel package (the one linux-image-amd64
# depends on) into DEST, without installing it on this machine: DEST/vmlinuz, DEST/version
# and DEST/root/lib/modules/VERSION with its modules.dep. Reuses what an earlier run left.
set -eu
dest=$1
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
if [ -f "$dest/vmlinuz" ] && [ -f "$dest/version" ] &&
   [ -f "$dest/root/lib/modules/$(cat "$dest/version")/modules.dep" ]; then
    exit 0
fi

kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null |
        awk '/Depends: linux-image-[0-9]/ { print $2; exit }'
}
package=$(kernel_package)
if [ -z "$package" ] && [ "$(id -u)" = 0 ]; then
    apt-get update -qq >/dev/null 2>&1 || true  # a machine whose package lists were never read
    package=$(kernel_package)
fi
if [ -z "$package" ]; then
    echo "fetch-kernel: apt knows no linux-image-amd64; run apt-get update" >&2
    exit 1
fi
version=${package#linux-image-}

work="$dest/download"
rm -rf "$work" "$dest/root"
mkdir -p "$work"
(cd "$work" && apt-get download "$package" >/dev/null 2>&1) || {
    echo "fetch-kernel: apt-get download $package failed" >&2
    exit 1
}
dpkg-deb -x "$work"/"$package"_*.deb "$dest/root"
# The package leaves modules.dep to its installer; busybox's depmod writes it here.
busybox depmod -b "$dest/root" "$version"
cp "$dest/root/boot/vmlinuz-$version" "$dest/vmlinuz"
echo "$version" > "$dest/version"
rm -rf "$work" "$dest/root/usr/share/doc"
echo "fetch-kernel: $package in $dest"
