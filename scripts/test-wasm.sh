#!/usr/bin/env bash
# Builds the form library's GoogleTest tests with emscripten in the web tree and runs them as
# WebAssembly under Node.js.
#   scripts/test-wasm.sh [web tree]    default: build-web
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-build-web}
scripts/build-web.sh "$tree" form_tests
ctest --preset wasm --test-dir "$tree" -j "$(nproc)"
