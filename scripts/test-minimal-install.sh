#!/usr/bin/env bash
# Installs the Debian package into a minimal Debian (debootstrap's minbase) of a given release
# without recommended packages, so without Qt's translations, and checks it there as a user gets
# it: the installed files are the package's, the xcb platform plugin comes with its dependencies
# alone, AppStream's pool reads its metainfo; under Xvfb the window opens with its caption and
# icons and calculates, and Qt's texts in the window are still Bulgarian: the start field's context
# menu and the overflow message with its button look, pixel for pixel, as they do in the same tree
# once qt6-translations-l10n is installed. Then the package removes again, leaving nothing.
#   scripts/test-minimal-install.sh [--release RELEASE] [deb]
#       default: this machine's release (bookworm, Debian 12, where it is no Debian) and
#       dist/torvane_<version>_<arch>.deb
#   scripts/test-minimal-install.sh [--release RELEASE] --prepare
#       only makes the minimal tree, if it is not there
# The trees are kept as scripts/debian-tree.sh says; the host's machine is never changed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-tree.sh
as_root_in_own_mount_namespace "$@"

. scripts/common.sh
install_missing xvfb xauth xdotool x11-utils xclip imagemagick
. scripts/xvfb.sh

release=$(host_release)
release=${release:-bookworm}
prepare_only=""
while [ $# -gt 0 ]; do
    case "$1" in
    --release)
        release=$2
        shift 2
        ;;
    --prepare)
        prepare_only=yes
        shift
        ;;
    *) break ;;
    esac
done
SECONDS=0
if [ -n "$prepare_only" ]; then
    base=$(minbase_tree "$release")
    echo "Minimal $(release_name "$release") tree $base ready in $SECONDS s"
    exit 0
fi
dist_deb() { ls dist/torvane_*_"$(dpkg --print-architecture)".deb 2>/dev/null | head -n 1; }
# Alone, with no package in dist/, it checks a release of HEAD that it builds first.
if [ $# -eq 0 ] && [ -z "$(dist_deb)" ]; then scripts/release.sh build-release dist; fi
deb=$(realpath "${1:-$(dist_deb)}")
[ -f "$deb" ] || fail "no Debian package given, and none in dist/"
version=$(dpkg-deb --field "$deb" Version)
publisher=$(dpkg-deb --field "$deb" Homepage)
holder=$(sed -n 's/^Copyright (c) [0-9]* //p' LICENSE)
[ -n "$holder" ] || fail "LICENSE names no copyright holder"
app_id=$TORVANE_APP_ID
caption_text=$TORVANE_CAPTION
# Where the clicks land, from the layout table, read here by the native tree's control_place
# (the tree has only the package): built alone when the tree lacks it.
control_place=build/tests/control_place
if [ ! -x "$control_place" ]; then
    install_missing "${native_packages[@]}"
    cmake --preset native >/dev/null
    cmake --build --preset native --target control_place -j "$jobs"
fi
start_field=$(control_centre Text2_0)
end_field=$(control_centre Text2_1)
first_line=$(control_first_line List1_0)

base=$(minbase_tree "$release")
work=$(mktemp -d)
root=$work/root
program_pid=""
on_exit "umount_tree_filesystems '$root'; rm -rf --one-file-system '$work'"

copy_tree "$base" "$root"
mount_tree_filesystems "$root" "$release"
echo "Minimal $(release_name "$release") tree ready in $SECONDS s"

echo "== Installing $(basename "$deb") into $(release_name "$release") without recommended packages"
cp "$deb" "$root/tmp/torvane.deb"
in_tree "$root" apt-get update -q >/dev/null
tree_apt_install "$root" "$release" /tmp/torvane.deb >"$work/install.log" ||
    { cat "$work/install.log"; fail "the package does not install"; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/install.log"
[ "$(in_tree "$root" dpkg-query -W -f='${Version}' torvane)" = "$version" ] ||
    fail "torvane $version is not installed"
[ "$(in_tree "$root" dpkg-query -S /usr/bin/torvane | cut -d: -f1)" = torvane ] ||
    fail "/usr/bin/torvane is not the package's"
[ "$(in_tree "$root" dpkg-query -W -f='${db:Status-Status}' qt6-translations-l10n 2>/dev/null)" != installed ] ||
    fail "qt6-translations-l10n came with the package, though it is only recommended"
[ ! -e "$root/usr/share/qt6/translations/qtbase_bg.qm" ] || fail "Qt's Bulgarian translation is there"
# The platform plugin the window needs must come with the package's dependencies alone.
plugin=$(in_tree "$root" dpkg-query -S '*/qt6/plugins/platforms/libqxcb.so' | cut -d: -f1)
needed=$(in_tree "$root" apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances torvane)
grep -qx "$plugin" <<<"$needed" ||
    fail "the xcb platform plugin's package $plugin comes only with recommended packages"
echo "Installed in $SECONDS s"

start_xvfb || fail "Xvfb did not start"
on_exit 'if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null; fi'

# new_window SHOWN...: the program's one visible window that is none of SHOWN, once it is there.
new_window() {
    local candidate
    for _ in $(seq 100); do
        for candidate in $(xdotool search --all --onlyvisible --pid "$program_pid" 2>/dev/null); do
            [[ " $* " == *" $candidate "* ]] || { echo "$candidate"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# capture WINDOW PICTURE: the window's picture once two captures in a row agree.
capture() {
    import -window "$1" "$2"
    for _ in $(seq 50); do
        sleep 0.2
        import -window "$1" "$2.again.png"
        if compare -metric AE "$2" "$2.again.png" null: 2>/dev/null; then return 0; fi
        mv "$2.again.png" "$2"
    done
    fail "the picture of window $1 does not settle"
}

# show_qt_texts NAME: the start field's context menu and the overflow message, as pictures
# NAME-menu.png and NAME-message.png.
show_qt_texts() {
    local window menu message
    start_program "$1"
    window=$(new_window) || fail "the program shows no window ($(cat "$work/$1.log"))"
    # shellcheck disable=SC2086 # each point is two words, X and Y
    xdotool mousemove --window "$window" $start_field click 3
    menu=$(new_window "$window") || fail "no context menu on the start field"
    capture "$menu" "$work/$1-menu.png"
    xdotool key Escape
    # shellcheck disable=SC2086
    xdotool mousemove --window "$window" $end_field click 1 type 9e99
    xdotool key Return
    message=$(new_window "$window" "$menu") || fail "no message for an end value of 9e99"
    capture "$message" "$work/$1-message.png"
    stop_program
}

# start_program NAME: /usr/bin/torvane of the tree on the display, its messages in NAME.log.
start_program() {
    chroot "$root" env -i DISPLAY="$DISPLAY" LANG=C.UTF-8 /usr/bin/torvane 2>"$work/$1.log" &
    program_pid=$!
}
stop_program() {
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

# The window with its caption and icons; 1 to 5000 calculated, and the list's menu copies its 69
# lines to another X client.
start_program start
window=$(new_window) || fail "the program shows no window ($(cat "$work/start.log"))"
caption=$(xdotool getwindowname "$window")
[ "$caption" = "$publisher $caption_text" ] || fail "the caption is \"$caption\""
echo "The installed program shows its window: \"$caption\""
# Installed, the icon theme has the icon under the app id for docks and switchers; the window
# carries only the sizes window managers draw themselves.
icons=$(window_icon_sizes "$window")
[ "$icons" = "$(installed_window_icon_sizes)" ] ||
    fail "the installed program's window icon has the sizes $icons, not $(installed_window_icon_sizes)"
echo "Its window icon: $icons"
copy_all_lines "$window" "$start_field" "$first_line" "$work/copied"
lines=$(wc -l <"$work/copied")
last=$(tail -n 1 "$work/copied")
[ "$lines" = 69 ] && [ "$last" = " 4899 =  70* 69 +  69" ] ||
    fail "1 to 5000 gave $lines lines, the last \"$last\""
echo "It calculates 1 to 5000: $lines lines, the last \"$last\""
stop_program

show_qt_texts own
echo "== Installing qt6-translations-l10n for the comparison"
tree_apt_install "$root" "$release" qt6-translations-l10n >"$work/install.log" ||
    { cat "$work/install.log"; fail "qt6-translations-l10n does not install"; }
show_qt_texts qt

for picture in menu message; do
    differing=$(compare -metric AE "$work/own-$picture.png" "$work/qt-$picture.png" null: 2>&1) ||
        fail "without Qt's translation the $picture differs from the one with it in $differing pixels"
done
echo "Without Qt's translation the field's menu and the message look as with it"

# Software centres read the installed metainfo through AppStream's pool.
tree_apt_install "$root" "$release" appstream >"$work/install.log" ||
    { cat "$work/install.log"; fail "appstream does not install"; }
appstream_details=$(in_tree "$root" appstreamcli get --details --no-cache --cachepath /tmp/appstream-cache "$app_id")
grep -qF "$holder" <<<"$appstream_details" ||
    fail "AppStream's pool names no developer $holder: $appstream_details"
echo "AppStream's pool: $(grep -F "$holder" <<<"$appstream_details")"
# This release's AppStream on the installed metainfo: no notes but those the repository keeps.
appstream_report=$(in_tree "$root" appstreamcli validate --no-net --pedantic \
    "/usr/share/metainfo/$app_id.metainfo.xml") || fail "appstreamcli rejects the metainfo: $appstream_report"
check_appstream_notes "$appstream_report"
echo "$(in_tree "$root" appstreamcli --version): no notes but those kept in packaging/appstream-notes.txt"

in_tree "$root" apt-get remove -y -q torvane >"$work/remove.log" ||
    { cat "$work/remove.log"; fail "the package does not remove"; }
[ ! -e "$root/usr/bin/torvane" ] || fail "/usr/bin/torvane is still there after the removal"
[ ! -e "$root/usr/share/applications/$app_id.desktop" ] || fail "the desktop entry outlived the removal"
echo "Removed, it leaves neither /usr/bin/torvane nor its desktop entry ($SECONDS s in all)"
