#!/usr/bin/env bash
# Builds the benchmarks into build-bench/ (Release) and runs them, printing ratios measured side
# by side in one run: Torvane's start-up under one Xvfb against an empty Qt window and against one
# showing a single label, and one press of «Изчисли» against the plain list insertions it makes,
# on the Qt window and, cross-built into build-bench-windows/ and run under Wine, on the Win32 one.
#   scripts/bench.sh [pairs]   start-up pairs, 20 by default
#   BENCH_CALLGRIND=1 scripts/bench.sh   also counts instructions under callgrind, the same on
#                                        every run: start-ups up to the first drawing, presses
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-bench
pairs=${1:-20}
. scripts/install-missing.sh
install_missing cmake make g++ pkg-config qt6-base-dev fonts-liberation libgl-dev libgtest-dev \
    libbenchmark-dev libx11-dev libxdamage-dev xvfb xauth valgrind \
    g++-mingw-w64-x86-64-posix wine wine64

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTORVANE_BENCH=ON
cmake --build "$build" -j "$(nproc)" \
    --target torvane empty_window label_window startup_bench click_bench

windows_bench=build-bench-windows
cmake -S . -B "$windows_bench" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DTORVANE_BENCH=ON -DTORVANE_TESTS=OFF
cmake --build "$windows_bench" -j "$(nproc)" --target press_bench_win32

. scripts/wine-session.sh
windows_build=$windows_bench # its own Wine prefix, in its own tree
trap stop_wine_session EXIT
start_xvfb

for yardstick in empty_window label_window; do
    echo
    "$build/bench/startup_bench" --runs "$pairs" "$build/window/qt/torvane" "$build/bench/$yardstick"
    if [ -n "${BENCH_CALLGRIND:-}" ]; then
        "$build/bench/startup_bench" --callgrind "$build/callgrind" \
            "$build/window/qt/torvane" "$build/bench/$yardstick"
    fi
done

echo
QT_QPA_PLATFORM=offscreen "$build/bench/click_bench"
if [ -n "${BENCH_CALLGRIND:-}" ]; then
    profiles=$build/callgrind/click
    rm -rf "$profiles"
    mkdir -p "$profiles"
    QT_QPA_PLATFORM=offscreen valgrind -q --tool=callgrind \
        --callgrind-out-file="$profiles/click.%p" "$build/bench/click_bench"
    for profile in "$profiles"/click.*.*; do
        echo "$(sed -n 's/^desc: Trigger: Client Request: //p' "$profile")" \
            "$(sed -n 's/^summary: //p' "$profile")"
    done | awk '{ count[$1] = $2 }
        END {
            printf "instructions, CalculateOnTheWindow / AddItemOnTheList: %.3f\n",
                count["CalculateOnTheWindow"] / count["AddItemOnTheList"]
            printf "instructions, CalculateOnTestDouble / AddItemOnTheList: %.3f\n",
                count["CalculateOnTestDouble"] / count["AddItemOnTheList"]
        }'
fi

echo
start_wine
wine "$windows_bench/bench/press_bench_win32.exe"
