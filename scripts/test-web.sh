#!/usr/bin/env bash
# Builds the web site with emscripten, packs it, and runs its browser tests in Debian's three
# engines: Chromium headless with a profile of its own and Firefox ESR, both driven by
# puppeteer-core (Firefox over WebDriver BiDi), and WebKitGTK's MiniBrowser through
# WebKitWebDriver; Firefox and WebKit each on an Xvfb of their own. The pages are served on free
# ports of 127.0.0.1 (scripts/serve-web.py, a stock-like static server and Debian's nginx for the
# deployment tests). Each test file runs once per engine, all side by side, one ctest test each
# (label browser, and chromium, firefox or webkit, each a test preset that starts the X servers
# its tests need as ctest fixtures); the preset browser runs the three.
#   scripts/test-web.sh [web tree]    default: build-web
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-build-web}
scripts/build-web.sh "$tree" layout_table
scripts/package-web.sh "$tree"
. scripts/common.sh
. scripts/web-tools.sh
ctest --preset browser --test-dir "$tree" -j "$jobs"
