#!/usr/bin/env bash
# Takes docs/screenshot-web.png: the page in headless Chromium, 484 CSS px wide, after a
# calculation of 100 to 200 typed by keyboard alone.
#   scripts/screenshot-web.sh [web tree] [output] [viewport width]
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-build-web}
output=${2:-docs/screenshot-web.png}
scripts/build-web.sh "$tree" layout_table
. scripts/web-tools.sh
TORVANE_WEB_TREE="$PWD/$tree" node tests/web/screenshot.mjs "$output" "${3:-484}"
