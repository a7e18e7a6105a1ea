#!/usr/bin/env bash
# Builds the benchmarks and runs them, printing ratios measured side by side in one run.
# Desktop, in build-bench/ (Release): the start-up of Torvane as installed (into build-bench/installed,
# whose icon theme the program finds) under one Xvfb against an empty Qt window
# and against one showing a single label, and one press of «Изчисли» against the plain list
# insertions it makes. Windows, cross-built into build-bench-windows/ and run under Wine: the
# same press on the Win32 window against the same insertions into its list, for the 64-bit and
# the 32-bit program (build-bench-windows-x86/, in a 32-bit prefix). Web, the site built
# in build-bench-web/ and run in headless Chromium (bench/web/web_bench.mjs): what a first visit
# downloads, the start-up against the same window as static HTML, and a press against plain DOM
# insertions of its lines.
#   scripts/bench.sh [pairs] [desktop|windows|web]   start-up pairs, 20 by default; every part
#                                                    by default
#   BENCH_CALLGRIND=1 scripts/bench.sh   also counts instructions under callgrind, much the same on
#                                        every run: start-ups up to the first drawing, presses
# What each part prints of its figures goes into its own section of bench/RESULTS.md, with the
# date, the commit, the machine and its load (bench/write_results.py); bench/README.md says how
# each figure is measured.
set -euo pipefail
cd "$(dirname "$0")/.."

pairs=${1:-20}
parts=${2:-desktop windows web}
command="scripts/bench.sh $*"
[ -z "${BENCH_CALLGRIND:-}" ] || command="BENCH_CALLGRIND=1 $command"
. scripts/common.sh
install_missing python3
results=bench/RESULTS.md

# Each part writes the figures it prints to the file $out as well.
bench_desktop() {
    local build=build-bench
    install_missing "${native_packages[@]}" libbenchmark-dev libx11-dev libxdamage-dev valgrind

    cmake --preset native -B "$build" -DTORVANE_WERROR=OFF -DTORVANE_BENCH=ON
    cmake --build "$build" -j "$jobs" \
        --target torvane empty_window label_window startup_bench click_bench

    # The program as installed, whose icon the desktop's icon theme holds: it starts as a user's.
    local installed=$build/installed
    rm -rf "$installed"
    cmake --install "$build" --prefix "$installed" >/dev/null
    export XDG_DATA_DIRS="$installed/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"

    . scripts/xvfb.sh
    start_xvfb

    measuring_starts
    echo "Qt $(dpkg-query -W -f='${Version}' libqt6core6), Xvfb $(dpkg-query -W -f='${Version}' xvfb)" |
        tee -a "$out"
    for yardstick in empty_window label_window; do
        echo | tee -a "$out"
        "$build/bench/startup_bench" --runs "$pairs" "$installed/bin/torvane" \
            "$build/bench/$yardstick" | tee -a "$out"
        if [ -n "${BENCH_CALLGRIND:-}" ]; then
            "$build/bench/startup_bench" --callgrind "$build/callgrind" \
                "$installed/bin/torvane" "$build/bench/$yardstick" | tee -a "$out"
        fi
    done

    echo | tee -a "$out"
    QT_QPA_PLATFORM=offscreen "$build/bench/click_bench" | tee -a "$out"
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
            }' | tee -a "$out"
    fi
    stop_xvfb # the next part starts a display of its own
}

bench_windows() {
    . scripts/wine-session.sh
    # The 64-bit program, then the 32-bit one in a 32-bit prefix: each against its own insertions.
    for windows_preset in windows-x64 windows-x86; do
        windows_build=build-bench-windows # its own tree and Wine prefix
        if [ "$windows_preset" = windows-x86 ]; then windows_build=build-bench-windows-x86; fi
        cmake --preset "$windows_preset" -B "$windows_build" -DCMAKE_BUILD_TYPE=Release \
            -DTORVANE_WERROR=OFF -DTORVANE_BENCH=ON -DTORVANE_TESTS=OFF
        cmake --build "$windows_build" -j "$jobs" --target press_bench_win32

        start_xvfb
        start_wine
        measuring_starts
        {
            echo
            echo "$windows_preset, $(wine --version):"
        } | tee -a "$out"
        wine "$windows_build/bench/press_bench_win32.exe" | tee -a "$out"
        stop_wine_session
    done
}

bench_web() {
    local build=build-bench-web
    scripts/build-web.sh "$build"
    . scripts/web-tools.sh
    measuring_starts
    node bench/web/web_bench.mjs "$build/site" "$pairs" | tee -a "$out"
    node bench/web/whole_page_bench.mjs "$build/site" "$pairs" | tee -a "$out"
}

# measuring_starts: the load average as the part's first measurement starts, after its build.
measuring_starts() {
    [ -n "$load_before" ] || load_before=$(cut -d ' ' -f 1-3 /proc/loadavg)
}

# run_part PART: runs the part, then writes what it printed into its section of the results.
run_part() {
    local part=$1 commit machine
    out=$(mktemp)
    on_exit "rm -f $out"
    load_before=""
    "bench_$part"
    commit=$(git rev-parse --short HEAD)
    git diff --quiet HEAD -- . ":(exclude)$results" || commit="$commit with uncommitted changes"
    machine="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) cores"
    machine="$machine, $(free -g | awk '/^Mem:/ { print $2 }') GiB, Debian $(cat /etc/debian_version)"
    python3 bench/write_results.py "$results" "$part" "$out" --date "$(date -u '+%Y-%m-%d %H:%M UTC')" \
        --commit "$commit" --machine "$machine" --command "$command" \
        --load "$load_before as it started, $(cut -d ' ' -f 1-3 /proc/loadavg) at the end"
    echo "Figures written into $results"
}

for part in $parts; do
    case $part in
    desktop | windows | web) run_part "$part" ;;
    *)
        echo "usage: $0 [pairs] [desktop|windows|web]" >&2
        exit 2
        ;;
    esac
done
