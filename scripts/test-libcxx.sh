#!/usr/bin/env bash
# Builds the form library and its GoogleTest tests with clang and LLVM's libc++ into
# build-libcxx/ (GoogleTest compiled from Debian's sources alongside) and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-libcxx
. scripts/install-missing.sh
install_missing cmake make clang-14 libc++-14-dev libc++abi-14-dev googletest libfast-float-dev \
    libfmt-dev unicode-data

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTORVANE_WERROR=ON -DTORVANE_QT=OFF \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS=-stdlib=libc++
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
