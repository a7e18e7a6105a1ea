#!/usr/bin/env bash
# Builds the web site with emscripten, packs it, and runs its browser tests: Debian's Chromium,
# headless with a profile of its own, driven by puppeteer-core against a server of the tests'
# own on a free port of 127.0.0.1.
#   scripts/test-web.sh [web tree]    default: build-web
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-build-web}
scripts/build-web.sh "$tree" layout_table
scripts/package-web.sh "$tree"
. scripts/web-tools.sh
TORVANE_WEB_TREE="$PWD/$tree" node --test tests/web/site.test.mjs
