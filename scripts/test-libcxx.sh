#!/usr/bin/env bash
# Builds the form library and its GoogleTest tests with clang and LLVM's libc++ into
# build-libcxx/ (GoogleTest compiled from Debian's sources alongside) and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/common.sh
install_missing cmake make "${llvm_packages[@]}" googletest libfast-float-dev libfmt-dev

# --fresh: a tree configured with another compiler keeps none of its settings.
cmake --preset libcxx --fresh
cmake --build --preset libcxx -j "$jobs"
ctest --preset libcxx -j "$jobs"
