# Sourced by make-initramfs.sh: puts the windowed scenario's desktop into the image at $root.
# Xorg with the dummy video driver and libinput (Xvfb reads no input device), openbox,
# xdotool, Qt's xcb, SVG image and icon plugins, DejaVu Sans with fontconfig, the udev rule
# that marks input devices for the X server, and garvish's own device rules.
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null ||
             echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
copy_with_libraries() {  # copy_with_libraries PATH...: same path in the image
    for _file in "$@"; do
        copy_file "$_file"
        copy_libraries "$_file"
    done
}
copy_tree() {  # copy_tree FOLDER: a data folder as it is
    mkdir -p "$root$(dirname "$1")"
    cp -RL "$1" "$root$1"
}

# The server, its modules and data. /usr/bin/Xorg is a wrapper script: the server is here.
copy_with_libraries /usr/lib/xorg/Xorg /usr/lib/xorg/modules/drivers/dummy_drv.so \
    /usr/lib/xorg/modules/input/libinput_drv.so /usr/lib/xorg/modules/libshadow.so
ln -s ../lib/xorg/Xorg "$root/usr/bin/Xorg"
copy_program "$(command -v xkbcomp)" xkbcomp
copy_tree /usr/share/X11/xkb
# Xlib's locale tables: without them no client reads a window's name (the C locale's).
for f in locale.alias locale.dir compose.dir C; do copy_tree "/usr/share/X11/locale/$f"; done
copy_tree /usr/share/X11/xorg.conf.d
copy_tree /usr/share/libinput
mkdir -p "$root/var/lib/xkb" "$root/usr/lib/udev/rules.d"
copy_file /usr/lib/udev/rules.d/60-input-id.rules
cp "$here/desktop/xorg.conf" "$root/e2e/xorg.conf"

copy_program "$(command -v openbox)" openbox
copy_tree /etc/xdg/openbox
copy_tree /usr/share/themes/Clearlooks/openbox-3  # without a theme openbox does not start
copy_program "$(command -v xdotool)" xdotool

for plugin in platforms/libqxcb.so imageformats/libqsvg.so iconengines/libqsvgicon.so; do
    copy_with_libraries "$qt_plugins/$plugin"
done
copy_tree /etc/fonts
copy_file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
copy_file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

mkdir -p "$root/e2e/udev"
cp "$here"/../../resources/udev/*.rules "$root/e2e/udev/"
