#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ and runs each for a fixed time.
#   scripts/fuzz.sh [SECONDS [WORKERS]]
#     SECONDS  per target; default $FUZZ_SECONDS, else 60
#     WORKERS  fuzzing processes per target, sharing its corpus; default 1
# Each target starts from its committed seed corpus, copied into build-fuzz/corpus/ (which keeps
# growing from run to run); crashes, leaks and timeouts land in build-fuzz/findings/ and make the
# script fail. At the end it prints each target's executions, summed over its workers.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-${FUZZ_SECONDS:-60}}"
workers="${2:-1}"
build=build-fuzz
cxx="${FUZZ_CXX:-clang++}"
. scripts/common.sh
install_missing cmake make "${llvm_packages[@]}" libfast-float-dev libfmt-dev

cmake -S tests/fuzz -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DTORVANE_WERROR=ON
cmake --build "$build" -j "$jobs"
use_llvm_symbolizer

targets=(read_number_fuzz form_fuzz press_fuzz)
declare -A max_len=([read_number_fuzz]=4096 [form_fuzz]=8192 [press_fuzz]=4096)
declare -A dictionary=([read_number_fuzz]=read_number.dict [form_fuzz]=form.dict
    [press_fuzz]=press.dict)

# executions LOG: the executions a worker's log reports at its end.
executions() {
    sed -n 's/^stat::number_of_executed_units: *//p' "$1" | tail -n 1
}

# Every target runs side by side with the others, each on its workers.
declare -A pids=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    cp tests/fuzz/corpus/"$target"/* "$corpus"/
    echo "== $target: $seconds s on $workers worker(s)"
    for ((worker = 0; worker < workers; ++worker)); do
        "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -max_len="${max_len[$target]}" -dict="tests/fuzz/${dictionary[$target]}" \
            -print_final_stats=1 -artifact_prefix="$findings/" -seed=$((worker + 1)) \
            "$corpus" >"$build/$target.$worker.log" 2>&1 &
        pids[$target]="${pids[$target]:-} $!"
    done
done

failed=()
summary=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    read -r -a target_pids <<<"${pids[$target]}"
    status=0
    total=0
    for ((worker = 0; worker < workers; ++worker)); do
        log="$build/$target.$worker.log"
        worker_status=0
        wait "${target_pids[$worker]}" || worker_status=$?
        done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
        if [ "$worker_status" -ne 0 ] || [ -z "$done_line" ]; then
            grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|INITED)' "$log" | tail -n 80
            echo "== $target, worker $worker: FAILED (exit $worker_status); log $log" >&2
            status=1
        else
            echo "== $target, worker $worker: $done_line"
            total=$((total + $(executions "$log")))
        fi
    done
    if [ "$status" -ne 0 ]; then
        echo "== $target: FAILED; inputs in $findings/" >&2
        failed+=("$target")
        summary+=("$target: FAILED")
    else
        summary+=("$target: $total executions, corpus of $(find "$corpus" -type f | wc -l) inputs")
    fi
done

echo "== fuzzing summary ($seconds s per target, $workers worker(s) each, $(nproc) cores)"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
