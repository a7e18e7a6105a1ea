#!/usr/bin/env bash
# Installs the Debian package into a minimal Debian 12 (debootstrap's minbase) without
# recommended packages, so without Qt's translations, starts it there under Xvfb and checks that
# Qt's texts in the window are still Bulgarian: the start field's context menu and the overflow
# message with its button look, pixel for pixel, as they do in the same tree once
# qt6-translations-l10n is installed.
#   scripts/test-minimal-install.sh [deb]   default: dist/torvane_<version>_<arch>.deb
#   scripts/test-minimal-install.sh --prepare   only makes the minimal tree, if it is not there
# The minimal tree is made once and kept, with the packages apt downloads into it, in
# $TORVANE_CACHE (default ~/.cache/torvane); DEBIAN_MIRROR names the archive (deb.debian.org).
set -euo pipefail
cd "$(dirname "$0")/.."

# chroot and mounts need root; the mounts live in a mount namespace of this script's own, so they
# vanish with it, whatever way it ends.
if [ "$(id -u)" -ne 0 ]; then exec sudo --preserve-env=TORVANE_CACHE,DEBIAN_MIRROR "$0" "$@"; fi
if [ -z "${TORVANE_MOUNT_NAMESPACE:-}" ]; then
    TORVANE_MOUNT_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

. scripts/common.sh
install_missing debootstrap xvfb xauth xdotool imagemagick
. scripts/xvfb.sh

prepare_only=""
if [ "${1:-}" = --prepare ]; then
    prepare_only=yes
    shift
fi
dist_deb() { ls dist/torvane_*_"$(dpkg --print-architecture)".deb 2>/dev/null | head -n 1; }
# Alone, with no package in dist/, it checks a release of HEAD that it builds first.
if [ -z "$prepare_only" ]; then
    if [ $# -eq 0 ] && [ -z "$(dist_deb)" ]; then scripts/release.sh build-release dist; fi
    deb=$(realpath "${1:-$(dist_deb)}")
    [ -f "$deb" ] || fail "no Debian package given, and none in dist/"
fi
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${TORVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/torvane}
base=$cache/bookworm-minbase
archives=$cache/bookworm-archives

work=$(mktemp -d)
root=$work/root
program_pid=""
on_exit "umount -R '$root/proc' '$root/dev' '$root/var/cache/apt/archives' 2>/dev/null; rm -rf '$work'"

in_tree() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}

SECONDS=0
mkdir -p "$cache" "$archives/partial"
# Runs side by side share the cached tree and apt's downloads: one at a time.
exec 9>"$cache/lock"
flock 9
if [ ! -e "$base/etc/debian_version" ]; then
    echo "== Making the minimal Debian 12 tree $base from $mirror"
    rm -rf "$base.new"
    debootstrap --variant=minbase --cache-dir="$archives" bookworm "$base.new" "$mirror" >"$work/debootstrap.log" ||
        { cat "$work/debootstrap.log"; fail "debootstrap failed"; }
    printf 'deb %s bookworm main\ndeb %s bookworm-updates main\ndeb %s-security bookworm-security main\n' \
        "$mirror" "$mirror" "$mirror" >"$base.new/etc/apt/sources.list"
    mv "$base.new" "$base"
fi
if [ -n "$prepare_only" ]; then
    echo "Minimal tree $base ready in $SECONDS s"
    exit 0
fi
cp -a "$base" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --bind "$archives" "$root/var/cache/apt/archives"
echo "Minimal tree ready in $SECONDS s"

echo "== Installing $(basename "$deb") without recommended packages"
cp "$deb" "$root/tmp/torvane.deb"
in_tree apt-get update -q >/dev/null
in_tree apt-get install -y -q --no-install-recommends /tmp/torvane.deb >"$work/install.log" ||
    { cat "$work/install.log"; fail "the package does not install"; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/install.log"
[ "$(in_tree dpkg-query -W -f='${db:Status-Status}' qt6-translations-l10n 2>/dev/null)" != installed ] ||
    fail "qt6-translations-l10n came with the package, though it is only recommended"
[ ! -e "$root/usr/share/qt6/translations/qtbase_bg.qm" ] || fail "Qt's Bulgarian translation is there"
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
# NAME-menu.png and NAME-message.png. The fields' centres are those of the layout.
show_qt_texts() {
    local window menu message
    chroot "$root" env -i DISPLAY="$DISPLAY" LANG=C.UTF-8 /usr/bin/torvane 2>"$work/$1.log" &
    program_pid=$!
    window=$(new_window) || fail "the program shows no window ($(cat "$work/$1.log"))"
    xdotool mousemove --window "$window" 420 53 click 3
    menu=$(new_window "$window") || fail "no context menu on the start field"
    capture "$menu" "$work/$1-menu.png"
    xdotool key Escape
    xdotool mousemove --window "$window" 420 93 click 1 type 9e99
    xdotool key Return
    message=$(new_window "$window" "$menu") || fail "no message for an end value of 9e99"
    capture "$message" "$work/$1-message.png"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

show_qt_texts own
echo "== Installing qt6-translations-l10n for the comparison"
in_tree apt-get install -y -q --no-install-recommends qt6-translations-l10n >"$work/install.log" ||
    { cat "$work/install.log"; fail "qt6-translations-l10n does not install"; }
show_qt_texts qt

for picture in menu message; do
    differing=$(compare -metric AE "$work/own-$picture.png" "$work/qt-$picture.png" null: 2>&1) ||
        fail "without Qt's translation the $picture differs from the one with it in $differing pixels"
done
echo "Without Qt's translation the field's menu and the message look as with it ($SECONDS s in all)"
