#!/usr/bin/env bash
# install_layout_test.sh BUILD_DIR PREFIX LIBEXECDIR: installs the build into a temporary
# folder standing in for PREFIX and checks the layout, the references between the files,
# the validators and the MIME type of a .garvish file.
set -euo pipefail
build=$1 prefix=$2 libexecdir=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/package_checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
cmake --install "$build" --prefix "$root" >/dev/null

# Every file, at the place the system looks for it.
missing=0
while read -r file; do
    [ -z "$file" ] && continue
    if [ ! -e "$root/$file" ]; then
        echo "FAIL: not installed: $file" >&2
        missing=1
    fi
done <<EOF_FILES
bin/garvish
bin/garvish-tool
lib/udev/garvish-hid-classify
lib/udev/rules.d/70-garvish.rules
lib/udev/rules.d/71-garvish-hidraw.rules
$libexecdir/garvish/garvish-install-rules
$libexecdir/garvish/garvish-hid-classify
share/garvish/udev/70-garvish.rules
share/garvish/udev/71-garvish-hidraw.rules
share/applications/garvish.desktop
share/mime/packages/garvish.xml
share/icons/hicolor/scalable/apps/garvish.svg
share/metainfo/org.garvish.garvish.metainfo.xml
share/polkit-1/actions/org.garvish.install-rules.policy
lib/systemd/user/garvish.service
share/man/man1/garvish.1.gz
share/man/man1/garvish-tool.1.gz
share/doc/garvish/thirdParty.html
share/doc/garvish/copyright
share/doc/garvish/changelog.Debian.gz
EOF_FILES
[ $missing -eq 0 ] || exit 1
for program in bin/garvish bin/garvish-tool lib/udev/garvish-hid-classify \
    "$libexecdir/garvish/garvish-install-rules"; do
    [ -x "$root/$program" ] || fail "not executable: $program"
done

# The files name each other by their installed paths.
check_references "$root" "$prefix"
# What a distribution runs on them.
run_validators "$root"
# A .garvish file is of the project's type once the MIME database is built from the
# installed package file.
update-mime-database "$root/share/mime" >/dev/null
check_mime_type "$root/share" "$work" yes
echo "install layout: ok"
