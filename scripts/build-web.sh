#!/usr/bin/env bash
# Installs what is missing and builds the web site with emscripten into TREE/site. The tree
# also holds the browser build of the tests (GoogleTest from Debian's sources), which the more
# targets name.
#   scripts/build-web.sh [web tree] [more targets]    default: build-web
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-build-web}
. scripts/install-missing.sh
install_missing cmake make emscripten googletest libfast-float-dev libfmt-dev unicode-data python3

# Debian's emscripten finds Debian's acorn module only there when Node.js is not Debian's own.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release
cmake --build "$tree" -j "$(nproc)" --target torvane_site "${@:2}"
