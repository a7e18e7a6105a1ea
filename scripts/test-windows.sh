#!/usr/bin/env bash
# Builds Torvane.exe and its tests with mingw-w64 and runs the tests under Wine on a private
# X display, the tests of sizes also at 144 and 192 DPI. Beside them, on a display of its own,
# the same tests of the 32-bit build (build-windows-x86/) at 96 DPI in a 32-bit Wine prefix.
#   scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-missing.sh
add_architecture i386
install_missing cmake make g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 \
    wine32:i386 xvfb xauth
source scripts/wine-session.sh

test_x86() {
    windows_build=build-windows-x86
    windows_arch=x86
    build_windows
    trap stop_wine_session EXIT
    start_xvfb
    start_wine
    ctest --test-dir "$windows_build" --output-on-failure -E 'SizesAt[0-9]+Dpi$'
}

mkdir -p build-logs
x86_log=build-logs/windows-x86.log
(test_x86) >"$x86_log" 2>&1 &
x86_pid=$!
x86_started=$SECONDS

build_windows
trap stop_wine_session EXIT
start_xvfb
start_wine
ctest --test-dir "$windows_build" --output-on-failure -E 'SizesAt[0-9]+Dpi$'
# Only now: Wine sessions of other prefixes on the same display slow every window down.
start_wine_at_dpi 144
start_wine_at_dpi 192
ctest --test-dir "$windows_build" --output-on-failure -R 'SizesAt[0-9]+Dpi$'

x86_status=0
wait "$x86_pid" || x86_status=$?
echo "== The 32-bit build's tests ($((SECONDS - x86_started)) s, exit $x86_status):"
cat "$x86_log"
exit "$x86_status"
