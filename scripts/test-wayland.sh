#!/usr/bin/env bash
# Runs the Qt window's tests (ctest's label wayland) on a real Wayland compositor, weston's
# headless backend, then starts the program there and checks what the compositor was told: the
# app id that names the desktop entry, and a fixed size as equal minimum and maximum sizes (a
# client cannot place its window on Wayland, so nothing checks a position).
#   scripts/test-wayland.sh [BUILD [SCREENSHOT.png]]
# BUILD is a tree of the native preset (build/ by default, then built here); given SCREENSHOT,
# weston's screenshooter saves its output there after a calculation of 100 to 200.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/common.sh
install_missing weston qt6-wayland fonts-dejavu-core
. scripts/qt-window-tests.sh

use_qt_window_tree "${1:-}"
screenshot=${2:-}
runtime=$(mktemp -d) # private, as Wayland wants its runtime directory
on_exit "rm -rf '$runtime'"
socket="torvane-$$"
log="$runtime/weston.log"

# --debug lets the screenshooter in; the proto scope logs every request a client makes.
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman --width=1024 \
    --height=768 --idle-time=0 --socket="$socket" --debug --logger-scopes=log,proto \
    --log="$log" &
weston_pid=$!
stop_on_exit $weston_pid
for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start"
    sleep 0.1
done
[ -S "$runtime/$socket" ] || fail "weston did not open its socket"

export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
# The headless backend has no seat, and Qt 6.4's Wayland text input then dereferences the
# missing seat on the first key; a session with a keyboard never meets this.
export QT_IM_MODULE=none
ctest --preset wayland --test-dir "$build"

"$build/window/qt/torvane" &
stop_on_exit $!
for _ in $(seq 100); do
    grep -q 'xdg_toplevel@[0-9]*\.set_app_id' "$log" && break
    sleep 0.1
done
app_id=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\(.*\)")$/\1/p' "$log" | tail -n 1)
[ "$app_id" = "$TORVANE_APP_ID" ] && [ -f "resources/$app_id.desktop" ] ||
    fail "the window's app id \"$app_id\" names no desktop entry of the program"
min=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_min_size(\(.*\))$/\1/p' "$log" | tail -n 1)
max=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_max_size(\(.*\))$/\1/p' "$log" | tail -n 1)
[ -n "$min" ] && [ "$min" = "$max" ] && [ "$min" != "0, 0" ] ||
    fail "the window is resizable: minimum size ($min), maximum size ($max)"
echo "On weston: app id $app_id, fixed size $min"

if [ -n "$screenshot" ]; then
    install_missing imagemagick
    sleep 1
    shots=$(mktemp -d)
    (cd "$shots" && weston-screenshooter)
    convert "$shots"/wayland-screenshot-*.png -trim "$screenshot"
    rm -rf "$shots"
    echo "Wrote $screenshot"
fi
