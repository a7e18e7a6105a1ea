#!/usr/bin/env bash
# Replays every fuzzing corpus under source-based coverage and reports the line coverage of the
# calculation core and of the window's rules (core/ and window/, the front ends' bindings left
# out), file by file. Fails when a file there is not reached at all.
#   scripts/fuzz-coverage.sh
# The corpora are the committed seeds and, when scripts/fuzz.sh has run, what it grew in
# build-fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz-coverage
cxx="${FUZZ_CXX:-clang++}"
. scripts/common.sh
install_missing cmake make "${llvm_packages[@]}" libfast-float-dev libfmt-dev

# A tree made with another compiler (clang++-14 before) starts afresh: CMake, seeing the change,
# would empty its cache and build without the coverage setting.
if [ -f "$build/CMakeCache.txt" ] &&
    [ "$(cache_value "$build" CMAKE_CXX_COMPILER)" != "$(command -v "$cxx")" ]; then
    rm -rf "$build"
fi
cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DTORVANE_WERROR=ON \
    -DTORVANE_FUZZ_COVERAGE=ON >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

targets=(read_number_fuzz form_fuzz press_fuzz)
rm -rf "$build/profiles"
mkdir -p "$build/profiles"
for target in "${targets[@]}"; do
    corpora=(tests/fuzz/corpus/"$target")
    if [ -d "build-fuzz/corpus/$target" ]; then
        corpora+=("build-fuzz/corpus/$target")
    fi
    LLVM_PROFILE_FILE="$build/profiles/$target.profraw" \
        "$build/$target" -runs=0 "${corpora[@]}" >"$build/$target.log" 2>&1 ||
        fail "$target failed on its corpus; see $build/$target.log"
    echo "$target: $(grep -c . <(find "${corpora[@]}" -type f)) inputs replayed"
done
llvm-profdata merge -sparse "$build"/profiles/*.profraw -o "$build/fuzz.profdata"

objects=()
for target in "${targets[@]:1}"; do
    objects+=(-object "$build/$target")
done
sources=()
while IFS= read -r file; do
    sources+=("$file")
done < <(find core window -maxdepth 1 -name '*.cpp' | sort)
report=$(llvm-cov report "$build/${targets[0]}" "${objects[@]}" \
    -instr-profile="$build/fuzz.profdata" "${sources[@]}")
echo "== line coverage of core/ and window/ by the fuzzing corpora"
# llvm-cov's columns: file, regions, missed, cover, functions, missed, executed, lines, missed,
# cover, branches...
awk 'NR > 2 && $1 != "TOTAL" && NF >= 10 && $1 !~ /^-/ {
        printf "  %-32s %6s of %5s lines\n", $1, $10, $8 }
     $1 == "TOTAL" { printf "  %-32s %6s of %5s lines\n", "all", $10, $8 }' <<<"$report"

unreached=$(awk 'NR > 2 && $1 != "TOTAL" && NF >= 10 && $1 !~ /^-/ && $8 == $9 { print $1 }' \
    <<<"$report")
for source in "${sources[@]}"; do
    if ! grep -q "${source##*/}" <<<"$report"; then
        unreached+=" $source"
    fi
done
if [ -n "${unreached// /}" ]; then
    fail "no corpus reaches:$unreached"
fi
