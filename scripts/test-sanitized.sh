#!/usr/bin/env bash
# Builds the whole project (Qt front end included) into build-asan/ with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer, and runs every test there. Any report fails.
#   scripts/test-sanitized.sh            clang++-14; SANITIZE_CXX=g++ picks another compiler
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-asan
cxx="${SANITIZE_CXX:-clang++-14}"
jobs=$(nproc)
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer -g -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
    -DTORVANE_WERROR=ON -DTORVANE_QT=ON
cmake --build "$build" -j "$jobs"

# Reports name files and lines only when the sanitizers find llvm-symbolizer, which llvm-14
# installs under that name outside PATH.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$jobs"
