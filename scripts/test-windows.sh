#!/usr/bin/env bash
# Builds Torvane.exe and its tests with mingw-w64 and runs the tests under Wine on a private
# X display, the tests of sizes also at 144 and 192 DPI.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-session.sh

build_windows
trap stop_wine_session EXIT
start_xvfb
start_wine
ctest --test-dir "$windows_build" --output-on-failure -E 'SizesAt[0-9]+Dpi$'
# Only now: Wine sessions of other prefixes on the same display slow every window down.
start_wine_at_dpi 144
start_wine_at_dpi 192
ctest --test-dir "$windows_build" --output-on-failure -R 'SizesAt[0-9]+Dpi$'
