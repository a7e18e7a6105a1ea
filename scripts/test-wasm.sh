#!/usr/bin/env bash
# Builds the form library and its GoogleTest tests with emscripten into build-wasm/ (GoogleTest
# compiled from Debian's sources) and runs them as WebAssembly under Node.js.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-wasm
. scripts/install-missing.sh
install_missing cmake make emscripten googletest libfast-float-dev libfmt-dev

# Debian's emscripten finds Debian's acorn module only there when Node.js is not Debian's own.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target form_tests
ctest --test-dir "$build/tests" --output-on-failure -j "$(nproc)"
