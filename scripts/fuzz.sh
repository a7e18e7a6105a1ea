#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ and runs each for a fixed time.
#   scripts/fuzz.sh [SECONDS]     seconds per target; default $FUZZ_SECONDS, else 60
# Each target starts from its committed seed corpus, copied into build-fuzz/corpus/ (which keeps
# growing from run to run); crashes, leaks and timeouts land in build-fuzz/findings/ and make the
# script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-${FUZZ_SECONDS:-60}}"
build=build-fuzz
cxx="${FUZZ_CXX:-clang++}"
. scripts/common.sh
install_missing cmake make "${llvm_packages[@]}" libfast-float-dev libfmt-dev

cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DTORVANE_WERROR=ON
cmake --build "$build" -j "$jobs"
use_llvm_symbolizer

declare -A max_len=([read_number_fuzz]=4096 [form_fuzz]=8192)
declare -A dictionary=([read_number_fuzz]=read_number.dict [form_fuzz]=form.dict)

# The targets run side by side, each on a core of its own.
declare -A pid=()
for target in read_number_fuzz form_fuzz; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    cp tests/fuzz/corpus/"$target"/* "$corpus"/
    echo "== $target: $seconds s"
    "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="${max_len[$target]}" -dict="tests/fuzz/${dictionary[$target]}" \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >"$build/$target.log" 2>&1 &
    pid[$target]=$!
done

failed=()
summary=()
for target in read_number_fuzz form_fuzz; do
    findings="$build/findings/$target"
    log="$build/$target.log"
    status=0
    wait "${pid[$target]}" || status=$?
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
    if [ "$status" -ne 0 ] || [ -z "$done_line" ]; then
        grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|INITED)' "$log" | tail -n 80
        echo "== $target: FAILED (exit $status); log $log, inputs in $findings/" >&2
        failed+=("$target")
        summary+=("$target: FAILED")
    else
        echo "== $target: $done_line"
        grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
        summary+=("$target: ${done_line#\#}")
    fi
done

echo "== fuzzing summary ($seconds s per target, $(nproc) cores)"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
