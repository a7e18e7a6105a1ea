#!/usr/bin/env bash
# Builds the web site with emscripten, packs it, and runs its browser tests: Debian's Chromium,
# headless with a profile of its own, driven by puppeteer-core against a server of the tests'
# own on a free port of 127.0.0.1 (ctest's label browser).
#   scripts/test-web.sh [web tree]    default: build-web
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-build-web}
scripts/build-web.sh "$tree" layout_table
scripts/package-web.sh "$tree"
. scripts/common.sh
. scripts/web-tools.sh
ctest --preset browser --test-dir "$tree"
