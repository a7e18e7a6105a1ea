#!/usr/bin/env bash
# Builds Torvane.exe and its tests with mingw-w64 and runs the tests under Wine on a private
# X display (ctest's label windows), the tests of sizes also at 144 and 192 DPI (label dpi).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
. scripts/wine-session.sh

build_windows
start_xvfb
start_wine
ctest --preset "$windows_preset" --test-dir "$windows_build"
# Only now: Wine sessions of other prefixes on the same display slow every window down.
start_wine_at_dpi 144
start_wine_at_dpi 192
ctest --preset "$windows_preset-dpi" --test-dir "$windows_build"
