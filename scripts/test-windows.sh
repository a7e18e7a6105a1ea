#!/usr/bin/env bash
# Builds Torvane.exe and its tests with mingw-w64 and runs the tests under Wine on a private
# X display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-session.sh

build_windows
trap stop_wine_session EXIT
start_xvfb
start_wine
ctest --test-dir "$windows_build" --output-on-failure
