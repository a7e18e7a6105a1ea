#!/usr/bin/env bash
# Builds Torvane.exe and its tests with mingw-w64 and runs the tests under Wine on a private
# X display (ctest's label windows), the tests of sizes also at 144 and 192 DPI (label dpi).
# Beside them, on a display of its own, the same tests of the 32-bit build (preset windows-x86,
# build-windows-x86/) at 96 DPI in a 32-bit Wine prefix.
#   scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

# In a subshell: its own preset, tree, prefix and display.
test_x86() {
    windows_preset=windows-x86
    windows_build=build-windows-x86
    . scripts/wine-session.sh
    build_windows
    start_xvfb
    start_wine
    ctest --preset "$windows_preset" --test-dir "$windows_build"
}

. scripts/wine-session.sh # installs what both need before they run side by side
mkdir -p build-logs
x86_log=build-logs/windows-x86.log
(test_x86) >"$x86_log" 2>&1 &
x86_pid=$!
x86_started=$SECONDS

build_windows
start_xvfb
start_wine
ctest --preset "$windows_preset" --test-dir "$windows_build"
# Only now: Wine sessions of other prefixes on the same display slow every window down.
start_wine_at_dpi 144
start_wine_at_dpi 192
ctest --preset "$windows_preset-dpi" --test-dir "$windows_build"

x86_status=0
wait "$x86_pid" || x86_status=$?
echo "== The 32-bit build's tests ($((SECONDS - x86_started)) s, exit $x86_status):"
cat "$x86_log"
exit "$x86_status"
