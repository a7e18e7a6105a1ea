#!/usr/bin/env bash
# Starts and stops the display that ctest's x11, wayland and windows tests run on, as the setup
# and cleanup of a ctest fixture, so that `ctest --preset x11`, `--preset wayland`, a Windows
# preset or a browser's preset runs alone:
#   scripts/display-fixture.sh start x11|wayland DIR   an Xvfb, or a headless weston, left running
#   scripts/display-fixture.sh start browser DIR   an Xvfb of a browser test's own, 1280x1024
#   scripts/display-fixture.sh start windows DIR ARCH DPI   an Xvfb and a Wine session on it,
#                                          in a new prefix of ARCH (win64, win32) at DPI
#   scripts/display-fixture.sh stop DIR                ends it and removes DIR (and the prefix)
# start writes DIR/environment, the variables a test sources to reach the display.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

start_x11() {
    install_missing xvfb xauth
    # Xvfb writes the display number it chose once it accepts connections.
    setsid Xvfb -displayfd 3 -screen 0 "${screen:-1024x768x24}" -nolisten tcp ${noreset:+-noreset} \
        3>"$dir/display" </dev/null >"$dir/server.log" 2>&1 &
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

# Room for a browser's window with its tool bars, and no reset of the server when its last
# client leaves (an xclip that held the clipboard, say) while a test goes on.
start_browser() {
    screen=1280x1024x24 noreset=1 start_x11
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

# The prefix is a copy of the machine's cached one (scripts/wine-session.sh), in a temporary
# folder outside the tree; its server runs until the fixture stops.
start_windows() {
    start_x11
    . scripts/wine-session.sh
    DISPLAY=:$(head -n 1 "$dir/display")
    export DISPLAY
    new_wine_prefix "$arch" "$dpi" </dev/null >"$dir/wine.log" 2>&1 ||
        fail "no Wine prefix: $(cat "$dir/wine.log")"
    printf '%s\n' "${wine_folders[@]}" >"$dir/wine-folder"
    printf '%s\n' "WINEPREFIX=$new_prefix" "WINEARCH=$WINEARCH" "WINEDEBUG=$WINEDEBUG" \
        "WINEDLLOVERRIDES=$WINEDLLOVERRIDES" >>"$dir/environment"
}

stop_windows() {
    local folder
    [ -s "$dir/wine-folder" ] || return 0
    folder=$(cat "$dir/wine-folder")
    WINEPREFIX=$folder/prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$folder/prefix wineserver -w 2>/dev/null || true
    rm -rf "$folder"
}

stop_fixture() {
    local pid
    stop_windows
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
}

case "${1:-}" in
start)
    [ $# -eq 3 ] || { [ $# -eq 5 ] && [ "$2" = windows ]; } ||
        fail "usage: $0 start x11|wayland|browser DIR, or $0 start windows DIR ARCH DPI"
    dir=$3
    arch=${4:-} dpi=${5:-}
    # ctest --repeat runs a setup again before its cleanup: what the last start left ends first.
    stop_fixture
    mkdir -p "$dir"
    "start_$2"
    ;;
stop)
    [ $# -eq 2 ] || fail "usage: $0 stop DIR"
    dir=$2
    stop_fixture
    ;;
*) fail "usage: $0 start x11|wayland|browser DIR, $0 start windows DIR ARCH DPI, or $0 stop DIR" ;;
esac
