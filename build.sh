#!/usr/bin/env bash
# Sets up a Debian 12 or 13 machine for Torvane, builds it, then starts the program, runs every
# test, serves the web site or builds the release files.
#   ./build.sh run      install what is missing, build, start the program
#   ./build.sh test     install what is missing, build every tree, run every test
#   ./build.sh web      install what is missing, build the web site, serve it on 127.0.0.1:8000
#   ./build.sh release  install what is missing, build every release file of HEAD into dist/
set -euo pipefail
cd "$(dirname "$0")"

. scripts/common.sh

test_packages=(xvfb xauth "${llvm_packages[@]}"
    googletest emscripten g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386
    x11-utils
    desktop-file-utils appstream dpkg-dev file xdotool unzip wixl msitools faketime python3 python3-pefile nodejs
    chromium poppler-utils weston fonts-dejavu-core lintian diffoscope-minimal debootstrap
    imagemagick orca at-spi2-core dbus-daemon openbox locales-all firefox-esr)

build_native() {
    cmake --preset native
    cmake --build --preset native -j "$jobs"
}

run_program() {
    install_missing "${native_packages[@]}"
    build_native
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "Torvane needs a graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
        exit 1
    fi
    exec build/window/qt/torvane
}

test_native() {
    # The form and its conversions need no toolkit: they must build with Qt switched off.
    cmake --preset core
    cmake --build --preset core -j "$jobs"
    build_native
    ctest --preset native -j "$jobs"
}

serve_web() {
    scripts/build-web.sh build-web
    exec python3 scripts/serve-web.py build-web/site 8000
}

# Two release builds, compared byte for byte, then the packages of the first one as users get them:
# their files here, the .deb installed in a minimal tree of this machine's release, whose Qt it
# is built against (Debian 13's has other package names), and, built on Debian 12, with the
# Debian 13 builds and tests, in a minimal Debian 13 too.
test_release() {
    local deb
    scripts/test-release.sh build-release-test
    scripts/test-packages.sh build-release-test/first/dist build-release-test/first/work/native
    deb=$(echo build-release-test/first/dist/torvane_*.deb)
    scripts/test-minimal-install.sh "$deb"
    if [ "$(host_release)" = bookworm ]; then scripts/test-debian13.sh "$deb"; fi
}

# Runs one part of the test run and says how long it took. The part a lane is in when it stops
# is named at the end of the run, where a log cut to its last lines still shows it.
current_part=""
timed() {
    local start=$SECONDS
    current_part="$*"
    "$@"
    current_part=""
    echo "== $* passed in $((SECONDS - start)) s"
}

# Set as a lane's exit trap: writes which part the lane stopped in to build-logs/failures.
report_stop() {
    local status=$?
    [ "$status" -eq 0 ] ||
        echo "$1 stopped (exit $status) in: ${current_part:-its own steps}" >>build-logs/failures
}

# The native, browser and release parts, one after another.
test_linux_and_web() {
    trap 'report_stop "The Linux and web lane"' EXIT
    timed test_native
    # The Qt window's tests again on an X server and on a Wayland compositor, from build/.
    timed scripts/test-x11.sh build
    # What the screen reader Orca says while the window is worked by keyboard, from build/.
    timed scripts/test-orca.sh build
    timed scripts/test-wayland.sh build
    timed scripts/test-libcxx.sh
    timed scripts/test-wasm.sh
    timed scripts/test-web.sh
    # What Orca says while the web page is worked by keyboard, in Chromium and Firefox ESR.
    timed scripts/test-orca-web.sh build-web
    timed test_release
}

# The tests of the two MSIs side by side: each has its own tree, Wine prefix and display.
test_msis() {
    local log=build-logs/msi-x86.log pid status=0
    scripts/test-msi.sh build-msi-x86 x86 >"$log" 2>&1 &
    pid=$!
    scripts/test-msi.sh build-msi x64 || status=$?
    wait "$pid" || status=$?
    echo "== The x86 MSI's test:"
    cat "$log"
    return "$status"
}

# The minimal Debian tree for the package test, the Windows parts under Wine, then the
# sanitizers and the fuzzers.
test_windows_and_checks() {
    trap 'report_stop "The Windows, sanitizer and fuzzing lane"' EXIT
    # Mostly downloads: made here, the Debian trees are ready when the release part of the
    # other lane needs them.
    timed scripts/test-minimal-install.sh --prepare
    if [ "$(host_release)" = bookworm ]; then timed scripts/test-debian13.sh --prepare; fi
    timed scripts/test-windows.sh
    timed test_msis
    timed scripts/test-sanitized.sh
    timed scripts/fuzz.sh 60
    # What the corpora, grown by the run above, reach of core/ and window/.
    timed scripts/fuzz-coverage.sh
}

# The two lanes share no build tree, display or Wine prefix, so they run side by side; the
# second lane's output follows the first's.
run_tests() {
    add_architecture i386 # for wine32:i386
    install_missing "${native_packages[@]}" "${release_packages[@]}" "${test_packages[@]}"
    mkdir -p build-logs
    rm -f build-logs/failures
    local start=$SECONDS lane_log=build-logs/windows-and-checks.log linux_log=build-logs/linux-and-web.log
    local pid lane_pid status=0 lane_status=0
    # Started in the background, not in a tested context, so that set -e holds inside each lane.
    test_windows_and_checks >"$lane_log" 2>&1 &
    lane_pid=$!
    # This lane's output is shown as it comes, and kept for the summary below.
    (test_linux_and_web 2>&1 | tee "$linux_log") &
    pid=$!
    wait "$pid" || status=$?
    wait "$lane_pid" || lane_status=$?
    echo "== Output of the Windows, sanitizer and fuzzing lane:"
    cat "$lane_log"
    if [ -s build-logs/failures ]; then
        echo "== The last lines of the Linux and web lane:"
        tail -n 60 "$linux_log"
        echo "== What failed:"
        cat build-logs/failures
    fi
    echo "== Linux and web lane: exit $status; Windows, sanitizer and fuzzing lane: exit" \
        "$lane_status; $((SECONDS - start)) s in all"
    [ "$status" -eq 0 ] && [ "$lane_status" -eq 0 ]
}

case "${1:-}" in
run) run_program ;;
test) run_tests ;;
web) serve_web ;;
release)
    install_missing "${native_packages[@]}" "${release_packages[@]}"
    scripts/release.sh build-release dist
    ;;
*)
    echo "usage: $0 run|test|web|release" >&2
    exit 2
    ;;
esac
