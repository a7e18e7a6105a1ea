#!/usr/bin/env bash
# Starts and stops the display that ctest's x11 and wayland tests run on, as the setup and
# cleanup of a ctest fixture, so that `ctest --preset x11` or `--preset wayland` runs alone:
#   scripts/display-fixture.sh start x11|wayland DIR   an Xvfb, or a headless weston, left running
#   scripts/display-fixture.sh stop DIR                ends it and removes DIR
# start writes DIR/environment, the variables a test sources to reach the display.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

start_x11() {
    install_missing xvfb xauth
    # Xvfb writes the display number it chose once it accepts connections.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" \
        </dev/null >"$dir/server.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 100); do
        if [ -s "$dir/display" ]; then
            echo "DISPLAY=:$(head -n 1 "$dir/display")" >"$dir/environment"
            return 0
        fi
        sleep 0.1
    done
    fail "Xvfb did not start: $(cat "$dir/server.log")"
}

start_wayland() {
    install_missing weston qt6-wayland
    local runtime=$dir/runtime socket=torvane-fixture
    mkdir -m 700 "$runtime"
    XDG_RUNTIME_DIR=$runtime setsid weston --backend=headless-backend.so --use-pixman \
        --width=1024 --height=768 --idle-time=0 --socket="$socket" \
        </dev/null >"$dir/server.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 100); do
        if [ -S "$runtime/$socket" ]; then
            # The headless backend has no seat, and Qt 6.4's Wayland text input then
            # dereferences the missing seat on the first key; a session with a keyboard never
            # meets this.
            printf '%s\n' "XDG_RUNTIME_DIR=$runtime" "WAYLAND_DISPLAY=$socket" \
                "QT_IM_MODULE=none" >"$dir/environment"
            return 0
        fi
        sleep 0.1
    done
    fail "weston did not open its socket: $(cat "$dir/server.log")"
}

case "${1:-}" in
start)
    [ $# -eq 3 ] || fail "usage: $0 start x11|wayland DIR"
    dir=$3
    rm -rf "$dir"
    mkdir -p "$dir"
    "start_$2"
    ;;
stop)
    [ $# -eq 2 ] || fail "usage: $0 stop DIR"
    dir=$2
    if [ -s "$dir/pid" ]; then
        # Not this script's child: asked to end, then killed after 5 s.
        pid=$(cat "$dir/pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
    ;;
*) fail "usage: $0 start x11|wayland DIR, or $0 stop DIR" ;;
esac
