#!/usr/bin/env bash
# Builds Torvane.exe and its tests with mingw-w64 and runs the tests under Wine (ctest's label
# windows), the tests of sizes also at 144 and 192 DPI (label dpi). Beside them, the same tests
# of the 32-bit build (preset windows-x86, build-windows-x86/) at 96 DPI in a 32-bit Wine
# prefix. Each preset starts its own displays and Wine sessions, in prefixes copied from the
# machine's cache (TORVANE_CACHE, by default ~/.cache/torvane) into temporary folders.
#   scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

. scripts/wine-session.sh # installs what both need before they run side by side
mkdir -p build-logs
x86_log=build-logs/windows-x86.log
(
    windows_preset=windows-x86 windows_build=build-windows-x86
    build_windows
    ctest --preset windows-x86 --test-dir build-windows-x86
) >"$x86_log" 2>&1 &
x86_pid=$!
x86_started=$SECONDS

build_windows
# The sizes at 144 and 192 DPI beside the rest: each session has a display of its own.
dpi_log=build-logs/windows-dpi.log
ctest --preset windows-x64-dpi --test-dir "$windows_build" >"$dpi_log" 2>&1 &
dpi_pid=$!
status=0
ctest --preset windows-x64 --test-dir "$windows_build" || status=$?
dpi_status=0
wait "$dpi_pid" || dpi_status=$?
echo "== The tests of sizes at 144 and 192 DPI (exit $dpi_status):"
cat "$dpi_log"
[ "$status" -eq 0 ] && [ "$dpi_status" -eq 0 ] || exit 1

x86_status=0
wait "$x86_pid" || x86_status=$?
echo "== The 32-bit build's tests ($((SECONDS - x86_started)) s, exit $x86_status):"
cat "$x86_log"
exit "$x86_status"
