# shellcheck shell=bash
# Checks shared by the installed-layout test and scripts/check-package: sourced by bash.
# Each takes ROOT, the folder that holds what was installed under the prefix (the prefix
# itself for a system installation).

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Value of KEY in the [Desktop Entry] group of a desktop file.
desktop_value() {
    sed -n "/^\[Desktop Entry\]/,/^\[/{s/^$2=//p}" "$1" | head -n 1
}

# check_references ROOT PREFIX: every path or name one installed file gives for another
# leads to that file in ROOT (paths under PREFIX are looked up below ROOT).
check_references() {
    local root=$1 prefix=$2 path program
    local desktop=$root/share/applications/garvish.desktop
    local metainfo=$root/share/metainfo/org.garvish.garvish.metainfo.xml

    # The polkit policy names the rules installer that the application runs through pkexec.
    path=$(xmllint --xpath \
        'string(//action[@id="org.garvish.install-rules"]/annotate[@key="org.freedesktop.policykit.exec.path"])' \
        "$root/share/polkit-1/actions/org.garvish.install-rules.policy")
    [ -n "$path" ] || fail "the polkit policy names no program"
    [ "${path#"$prefix"/}" != "$path" ] || fail "the polkit policy names $path, outside $prefix"
    [ -x "$root/${path#"$prefix"/}" ] || fail "the polkit policy names $path, which is not installed"
    # The rules installer copies the installed rules and classifier.
    grep -q "^rules_dir='$prefix/share/garvish/udev'$" "$root/${path#"$prefix"/}" ||
        fail "the rules installer does not take the rules from $prefix/share/garvish/udev"
    grep -q "^classifier='$prefix/.*/garvish/garvish-hid-classify'$" "$root/${path#"$prefix"/}" ||
        fail "the rules installer does not take the classifier from $prefix"

    # udev runs the classifier by name from its own folder.
    program=$(sed -n 's/.*PROGRAM=="\([^ "]*\).*/\1/p' "$root/lib/udev/rules.d/71-garvish-hidraw.rules")
    [ "$program" = garvish-hid-classify ] || fail "the hidraw rule runs '$program'"
    [ -x "$root/lib/udev/$program" ] || fail "udev finds no $program in lib/udev"

    # The user unit starts the installed program.
    path=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$root/lib/systemd/user/garvish.service")
    [ "$path" = "$prefix/bin/garvish" ] || fail "the user unit starts '$path'"

    # Desktop entry: the program, the icon, the type of mapping files; the metadata names
    # the entry and the type.
    [ "$(desktop_value "$desktop" Exec)" = "garvish %F" ] || fail "desktop Exec is not 'garvish %F'"
    [ -x "$root/bin/$(desktop_value "$desktop" TryExec)" ] || fail "desktop TryExec is not installed"
    [ -f "$root/share/icons/hicolor/scalable/apps/$(desktop_value "$desktop" Icon).svg" ] ||
        fail "the desktop entry's icon is not installed"
    [ "$(desktop_value "$desktop" MimeType)" = "application/x-garvish-mapping;" ] ||
        fail "the desktop entry does not open mapping files"
    [ "$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' \
        "$root/share/mime/packages/garvish.xml")" = application/x-garvish-mapping ] ||
        fail "the MIME package does not define application/x-garvish-mapping"
    [ "$(xmllint --xpath 'string(//launchable[@type="desktop-id"])' "$metainfo")" = garvish.desktop ] ||
        fail "the metadata does not name garvish.desktop"
    [ "$(xmllint --xpath 'string(//provides/mediatype)' "$metainfo")" = application/x-garvish-mapping ] ||
        fail "the metadata does not provide the mapping file type"
}

# run_validators ROOT: the checks a distribution runs on these files.
run_validators() {
    local root=$1 page
    desktop-file-validate "$root/share/applications/garvish.desktop" || fail "desktop-file-validate"
    appstreamcli validate --no-net --explain "$root/share/metainfo/org.garvish.garvish.metainfo.xml" ||
        fail "appstreamcli validate"
    xmllint --noout "$root/share/mime/packages/garvish.xml" || fail "xmllint on the MIME type"
    xmllint --noout "$root/share/icons/hicolor/scalable/apps/garvish.svg" || fail "xmllint on the icon"
    local dtd=/usr/share/polkit-1/policyconfig-1.dtd
    if [ -f "$dtd" ]; then
        xmllint --noout --dtdvalid "$dtd" "$root/share/polkit-1/actions/org.garvish.install-rules.policy" ||
            fail "xmllint on the polkit policy against its DTD"
    else
        xmllint --noout "$root/share/polkit-1/actions/org.garvish.install-rules.policy" ||
            fail "xmllint on the polkit policy"
    fi
    # The manual pages format without a warning, as lintian checks them.
    for page in "$root"/share/man/man1/garvish.1.gz "$root"/share/man/man1/garvish-tool.1.gz; do
        local warnings
        warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
            man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man $page: $warnings"
    done
}

# mime_type_of SHARE FILE: the type xdg-mime gives FILE with SHARE as the only data folder.
mime_type_of() {
    local share=$1 file=$2 home
    home=$(mktemp -d)
    (cd "$(dirname "$file")" &&
        env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION \
            -u GNOME_DESKTOP_SESSION_ID XDG_DATA_HOME="$home" XDG_DATA_DIRS="$share" \
            xdg-mime query filetype "$(basename "$file")")
    rm -rf "$home"
}

# check_mime_type SHARE WORK yes|no: whether, with SHARE as the only data folder, xdg-mime
# gives a .garvish file the project's type; a .json file with the same bytes never gets it,
# so the answer comes from the extension's glob in the MIME database.
check_mime_type() {
    local share=$1 work=$2 expected=$3 type
    mkdir -p "$work/files"
    printf '{"name": "Racing", "entries": {}}\n' >"$work/files/x.garvish"
    cp "$work/files/x.garvish" "$work/files/x.json"
    type=$(mime_type_of "$share" "$work/files/x.garvish")
    if [ "$expected" = yes ]; then
        [ "$type" = application/x-garvish-mapping ] ||
            fail "xdg-mime query filetype x.garvish gave '$type' with XDG_DATA_DIRS=$share"
    else
        [ "$type" != application/x-garvish-mapping ] ||
            fail "x.garvish is of the project's type with XDG_DATA_DIRS=$share before installing"
    fi
    type=$(mime_type_of "$share" "$work/files/x.json")
    [ "$type" != application/x-garvish-mapping ] || fail "a .json file got the project's type"
}
