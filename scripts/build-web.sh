#!/usr/bin/env bash
# Installs what is missing and builds the web site with emscripten (preset web) into TREE/site.
# The tree also holds the browser build of the tests (GoogleTest from Debian's sources), which
# the more targets name.
#   scripts/build-web.sh [web tree] [more targets]    default: build-web
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-build-web}
. scripts/common.sh
install_missing cmake make emscripten nodejs googletest libfast-float-dev libfmt-dev python3

# Debian's emscripten finds Debian's acorn module only there when Node.js is not Debian's own.
export NODE_PATH=/usr/share/nodejs
cmake --preset web -B "$tree"
cmake --build "$tree" -j "$jobs" --target torvane_site "${@:2}"
