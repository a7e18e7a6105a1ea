#!/usr/bin/env bash
# Builds the web site with emscripten, packs it, and runs its browser tests: Debian's Chromium,
# headless with a profile of its own, driven by puppeteer-core against servers on free ports of
# 127.0.0.1 (scripts/serve-web.py, and a stock-like static server for the deployment tests). The
# test files run side by side, one ctest test each (label browser).
#   scripts/test-web.sh [web tree]    default: build-web
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-build-web}
scripts/build-web.sh "$tree" layout_table
scripts/package-web.sh "$tree"
. scripts/common.sh
. scripts/web-tools.sh
ctest --preset browser --test-dir "$tree" -j "$jobs"
