# Sourced, after scripts/common.sh, by the scripts that work inside a minimal Debian tree of a
# given release (debootstrap's minbase), as root in a mount namespace of their own (see
# as_root_in_own_mount_namespace). The trees are made once and kept in $TORVANE_CACHE (default
# ~/.cache/torvane), each release's with the packages apt downloads for it; DEBIAN_MIRROR names
# the archive (deb.debian.org).
#   RELEASE-minbase     debootstrap's output alone
#   RELEASE-archives    the packages downloaded for RELEASE
#   RELEASE-build       the minbase tree with a list of packages installed, no more (build_tree)
# A run never changes a cached tree: it works in a copy (copy_tree) or in an overlay of it
# (overlay_tree), both of which vanish with the run.
# shellcheck shell=bash

debian_mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
tree_cache=${TORVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/torvane}

# release_name RELEASE: how users call the Debian release RELEASE.
release_name() {
    case "$1" in
    bookworm) echo "Debian 12" ;;
    trixie) echo "Debian 13" ;;
    *) echo "Debian $1" ;;
    esac
}

# with_cache_lock COMMAND...: runs COMMAND while no other run makes or copies a cached tree.
with_cache_lock() {
    mkdir -p "$tree_cache"
    (
        flock 9
        "$@"
    ) 9>"$tree_cache/lock"
}

# minbase_tree RELEASE: makes the cached minbase tree of RELEASE if it is not there yet (under the
# cache lock) and prints its path.
minbase_tree() {
    with_cache_lock make_minbase_tree "$1" >&2
    echo "$tree_cache/$1-minbase"
}
make_minbase_tree() {
    local release=$1 base=$tree_cache/$1-minbase archives=$tree_cache/$1-archives log
    mkdir -p "$archives/partial"
    [ ! -e "$base/etc/debian_version" ] || return 0
    echo "== Making the minimal $(release_name "$release") tree $base from $debian_mirror"
    install_missing debootstrap
    rm -rf "$base.new"
    log=$(mktemp)
    debootstrap --variant=minbase --cache-dir="$archives" "$release" "$base.new" "$debian_mirror" >"$log" ||
        { cat "$log"; rm -f "$log"; fail "debootstrap of $release failed"; }
    rm -f "$log"
    {
        echo "deb $debian_mirror $release main"
        echo "deb $debian_mirror $release-updates main"
        echo "deb $debian_mirror-security $release-security main"
    } >"$base.new/etc/apt/sources.list"
    mv "$base.new" "$base"
}

# mount_tree_filesystems ROOT RELEASE: /proc, /dev and apt's downloads of RELEASE in the tree
# ROOT; the host's name servers, for apt. Runs of RELEASE share the downloads, so one installs at
# a time: the lock that install_missing takes in the tree is the one tree_apt_install takes here.
mount_tree_filesystems() {
    mount -t proc proc "$1/proc"
    mount --rbind /dev "$1/dev"
    mount --make-rslave "$1/dev"
    mkdir -p "$tree_cache/$2-archives/partial"
    mount --bind "$tree_cache/$2-archives" "$1/var/cache/apt/archives"
    touch "$tree_cache/$2-archives.lock" "$1/run/lock/torvane-apt.lock"
    mount --bind "$tree_cache/$2-archives.lock" "$1/run/lock/torvane-apt.lock"
    cp -L /etc/resolv.conf "$1/etc/resolv.conf" 2>/dev/null || true
}
# umount_tree_filesystems ROOT: ends what still runs in the tree ROOT and takes its mounts away,
# at once even while busy, so that removing the tree never reaches into what they show (the
# host's /dev among them).
umount_tree_filesystems() {
    local proc
    for proc in /proc/[0-9]*; do
        if [ "$(readlink "$proc/root" 2>/dev/null)" = "$1" ]; then kill -9 "${proc#/proc/}" 2>/dev/null || true; fi
    done
    umount -l "$1/run/lock/torvane-apt.lock" 2>/dev/null || true
    umount -l "$1/var/cache/apt/archives" 2>/dev/null || true
    umount -l "$1/dev" 2>/dev/null || true
    umount -l "$1/proc" 2>/dev/null || true
}

# in_tree ROOT COMMAND...: runs COMMAND in the tree ROOT as root, with a bare environment.
in_tree() {
    local root=$1
    shift
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# tree_apt_install ROOT RELEASE PACKAGE...: installs PACKAGE... in ROOT without recommended
# packages, under the lock of RELEASE's downloads.
tree_apt_install() {
    local root=$1 release=$2
    shift 2
    (
        flock 8
        in_tree "$root" apt-get install -y -q --no-install-recommends "$@"
    ) 8>"$tree_cache/$release-archives.lock"
}

# build_tree RELEASE PACKAGE...: makes the cached tree RELEASE-build, the minbase tree with
# PACKAGE... and what they depend on, and nothing else, unless it is there with that list; prints
# its path.
build_tree() {
    with_cache_lock make_build_tree "$@" >&2
    echo "$tree_cache/$1-build"
}
make_build_tree() {
    local release=$1 base tree=$tree_cache/$1-build wanted
    shift
    wanted=$(printf '%s\n' "$@" | sort -u)
    if [ -e "$tree/etc/debian_version" ] && [ "$(cat "$tree/.torvane-packages" 2>/dev/null)" = "$wanted" ]; then
        return 0
    fi
    make_minbase_tree "$release"
    base=$tree_cache/$release-minbase
    echo "== Making the $(release_name "$release") build tree $tree"
    rm -rf --one-file-system "$tree.new"
    cp -a "$base" "$tree.new"
    (
        trap 'umount_tree_filesystems "$tree.new"' EXIT
        mount_tree_filesystems "$tree.new" "$release"
        in_tree "$tree.new" apt-get update -q >/dev/null
        # shellcheck disable=SC2086 # one package a word
        tree_apt_install "$tree.new" "$release" $wanted >"$tree.new/tmp/install.log" ||
            { cat "$tree.new/tmp/install.log"; exit 1; }
    ) || fail "the packages do not install in $tree.new"
    echo "$wanted" >"$tree.new/.torvane-packages"
    rm -rf --one-file-system "$tree"
    mv "$tree.new" "$tree"
}

# overlay_tree TREE ROOT WORK: ROOT shows TREE, and what the run writes goes to WORK.
overlay_tree() {
    mkdir -p "$2" "$3/upper" "$3/work"
    mount -t overlay overlay -o "lowerdir=$1,upperdir=$3/upper,workdir=$3/work" "$2"
}

# copy_tree TREE ROOT: ROOT becomes a copy of TREE.
copy_tree() {
    cp -a "$1" "$2"
}

# as_root_in_own_mount_namespace ARGUMENT...: runs the calling script again, as root and in a
# mount namespace of its own, unless it already is: the mounts then vanish with it, whatever way
# it ends. Call it before anything else, with the script's arguments.
as_root_in_own_mount_namespace() {
    if [ "$(id -u)" -ne 0 ]; then
        exec sudo --preserve-env=TORVANE_CACHE,DEBIAN_MIRROR,TORVANE_DEBIAN13_WINDOWS,TORVANE_DEBIAN13_EXCLUDE "$0" "$@"
    fi
    if [ -z "${TORVANE_MOUNT_NAMESPACE:-}" ]; then
        TORVANE_MOUNT_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
    fi
}
