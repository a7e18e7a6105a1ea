#!/usr/bin/env bash
# Builds the whole project (Qt front end included) into build-asan/ with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer, and runs every test there. Any report fails.
#   scripts/test-sanitized.sh            clang++; SANITIZE_CXX=g++ picks another compiler
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/common.sh
install_missing "${native_packages[@]}" "${llvm_packages[@]}"
cxx=()
if [ -n "${SANITIZE_CXX:-}" ]; then cxx=(-DCMAKE_CXX_COMPILER="$SANITIZE_CXX"); fi

# --fresh: a tree configured with another compiler keeps none of its settings.
cmake --preset asan --fresh "${cxx[@]}"
cmake --build --preset asan -j "$jobs"
use_llvm_symbolizer
ctest --preset asan -j "$jobs"
