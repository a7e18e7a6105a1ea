#!/usr/bin/env bash
# Builds every release file of the committed tree (HEAD, not the working files) into a dist
# folder, with SHA256SUMS over them. Two runs on one commit give the same bytes, whatever the
# folder, the time, the time zone or the umask: the time is the last commit's, build paths are
# mapped away and archives get fixed entry times, order and owners.
#   scripts/release.sh [work folder] [dist folder]    defaults: build-release dist
#   TORVANE_PUBLISHER="name" TORVANE_PUBLISHER_URL=https://... scripts/release.sh
#                    a school's or distributor's own release: its name and address throughout
# The work folder is emptied first: every release builds in fresh trees.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(realpath -m "${1:-build-release}")
dist=$(realpath -m "${2:-dist}")
. scripts/common.sh
install_missing "${native_packages[@]}" "${release_packages[@]}"

umask 022
export LC_ALL=C.UTF-8 TZ=UTC
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH
if ! git diff --quiet HEAD; then
    echo "release: the working files differ from HEAD; building HEAD as committed" >&2
fi

# Who publishes it, when the environment says so; else the defaults of CMakeLists.txt.
publisher_settings=()
for setting in TORVANE_PUBLISHER TORVANE_PUBLISHER_URL; do
    if [ -n "${!setting:-}" ]; then publisher_settings+=("-D$setting=${!setting}"); fi
done

rm -rf "$work" "$dist"
mkdir -p "$work/src" "$dist"
git archive --format=tar HEAD | tar -x -C "$work/src"
# Compilers see paths below $work; dpkg-buildflags maps the folder it runs in to ".".
cd "$work"

touch_all() { # folder: every entry gets the commit's time
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

build_deb() {
    # Debian's own hardening: stack protector, fortify, relro and bindnow (PIE is the default).
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    local cxxflags ldflags
    cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    ldflags=$(dpkg-buildflags --get LDFLAGS)
    cmake -S src --preset native -B native -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
        -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DTORVANE_TESTS=OFF \
        "${publisher_settings[@]}"
    cmake --build native -j "$jobs"

    local root=$work/deb doc=$work/deb/usr/share/doc/torvane
    DESTDIR=$root cmake --install native
    # What dh_strip, dh_installchangelogs and dh_compress do for a Debian package.
    strip --remove-section=.comment --remove-section=.note "$root/usr/bin/torvane"
    gzip -9n -c native/generated/debian/changelog >"$doc/changelog.gz"
    find "$root/usr/share/man" -type f -name '*.1' -exec gzip -9n {} +

    mkdir -p "$work/control/debian" "$root/DEBIAN"
    cp native/generated/debian/control native/generated/debian/changelog "$work/control/debian"
    (
        cd "$work/control"
        dpkg-shlibdeps -Tdebian/substvars "$root/usr/bin/torvane"
        dpkg-gencontrol -ptorvane -P"$root" -Tdebian/substvars
    )
    (cd "$root" && find usr -type f | sort | xargs md5sum >DEBIAN/md5sums)
    touch_all "$root"
    dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$root" "$dist"
}

build_windows() { # preset (windows-x64, windows-x86), tree, zip name (win64, win32), MSI name
    cmake -S src --preset "$1" -B "$2" -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$work=." \
        -DCMAKE_EXE_LINKER_FLAGS="-Wl,--no-insert-timestamp" -DTORVANE_TESTS=OFF \
        "${publisher_settings[@]}"
    cmake --build "$2" -j "$jobs"

    local root=$work/zip-$3 version
    version=$(cache_value "$2" CMAKE_PROJECT_VERSION)
    cmake --install "$2" --prefix "$root"
    touch_all "$root"
    # -X leaves out the owners and extra time fields; TZ=UTC fixes the DOS times.
    (cd "$root" && find . -type f -printf '%P\n' | sort |
        zip -X -D -9 -q -@ "$dist/Torvane-$version-$3.zip")

    # The installer from the same tree; packaging/build-msi.cmake pins what wixl would stamp.
    cpack --config "$2/CPackConfig.cmake" -G External -B "$work/msi-$4"
    cp "$work/msi-$4/Torvane-$version-$4.msi" "$dist/"
}

build_web() {
    src/scripts/build-web.sh "$work/web"
    src/scripts/package-web.sh "$work/web" "$dist"
}

build_deb
build_windows windows-x64 windows win64 x64
build_windows windows-x86 windows-x86 win32 x86
build_web

cd "$dist"
sums=$(sha256sum -- *)
echo "$sums" >SHA256SUMS
cat SHA256SUMS
