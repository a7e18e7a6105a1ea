#!/usr/bin/env bash
# Builds and tests Torvane on Debian 13 (trixie), from any Debian host: inside a cached Debian 13
# tree with what ./build.sh run installs and nothing more (scripts/debian-tree.sh), from a copy of
# this source so that no build tree of the host is touched, it builds the form alone (preset core)
# and the Qt tree (preset native) and runs the native tests, then, where switched on, the Windows
# tests under Debian 13's Wine, 64- and 32-bit, which install what they need into the run's own
# overlay of the tree. Given a Debian package (built on Debian 12 by scripts/release.sh), it also
# installs that into a fresh minimal Debian 13 without recommended packages and checks that it
# starts and calculates (scripts/test-minimal-install.sh).
#   scripts/test-debian13.sh [deb]
#   scripts/test-debian13.sh --prepare   only makes the cached trees, where they are not there
#   TORVANE_DEBIAN13_WINDOWS=1 runs the Windows tests too, 0 leaves them out.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/debian-tree.sh
as_root_in_own_mount_namespace "$@"

# The Windows tests under Debian 13's Wine, on unless TORVANE_DEBIAN13_WINDOWS=0.
windows_tests=${TORVANE_DEBIAN13_WINDOWS:-1}

. scripts/common.sh
deb=""
prepare_only=""
if [ "${1:-}" = --prepare ]; then
    prepare_only=yes
elif [ $# -gt 0 ]; then
    deb=$(realpath "$1")
    [ -f "$deb" ] || fail "there is no Debian package $1"
fi
release=trixie

work=$(mktemp -d)
root=$work/root
on_exit "umount_tree_filesystems '$root'; umount -l '$root' 2>/dev/null; rm -rf --one-file-system '$work'"

# What ./build.sh run installs, and nothing more: the native tests must pass with it alone. The
# Windows tests install what they need themselves, in the run's overlay.
# shellcheck disable=SC2154 # the list comes from scripts/common.sh
packages=("${native_packages[@]}")

timed() {
    local start=$SECONDS
    "$@"
    echo "== Debian 13: $* passed in $((SECONDS - start)) s"
}

prepare() {
    local tree
    tree=$(build_tree "$release" "${packages[@]}")
    minbase_tree "$release" >/dev/null
    [ -z "$prepare_only" ] || return 0
    overlay_tree "$tree" "$root" "$work/overlay"
    mount_tree_filesystems "$root" "$release"
    # Every tracked or new file of the working copy, as the host's build would see it.
    mkdir "$root/src"
    git ls-files -z -co --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$root/src"
}

# in_source COMMAND: runs the shell line COMMAND in the source's copy in the tree.
in_source() {
    in_tree "$root" bash -c "cd /src && $1"
}

native_tests() {
    in_source "cmake --preset core && cmake --build --preset core -j $jobs"
    in_source "cmake --preset native && cmake --build --preset native -j $jobs"
    in_source "ctest --preset native -j $jobs"
}

windows_tests() {
    # A failure of the 64-bit tests ends the script before it shows the 32-bit ones' log.
    in_source "scripts/test-windows.sh" || {
        echo "== Debian 13: the 32-bit Windows tests' log so far:"
        cat "$root/src/build-logs/windows-x86.log" 2>/dev/null || true
        return 1
    }
}

SECONDS=0
timed prepare
if [ -n "$prepare_only" ]; then exit 0; fi
timed native_tests
if [ "$windows_tests" = 1 ]; then
    timed windows_tests
else
    echo "== Debian 13: the Windows tests are left out (TORVANE_DEBIAN13_WINDOWS=0)"
fi
if [ -n "$deb" ]; then
    timed scripts/test-minimal-install.sh --release "$release" "$deb"
fi
echo "== Debian 13 lane passed in $SECONDS s"
