#!/usr/bin/env bash
# Takes docs/screenshot.png: the Qt window under Xvfb after a calculation of 100 to 200.
#   scripts/screenshot.sh [PROGRAM [OUTPUT.png [dark]]]
# PROGRAM: build/window/qt/torvane by default, then built here (preset native).
# dark: under GNOME's dark scheme, as Qt's GTK platform theme takes it from Adwaita.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/common.sh
install_missing xvfb x11-utils xdotool imagemagick
. scripts/qt-window-tests.sh

if [ -n "${1:-}" ]; then
    program=$1
else
    use_qt_window_tree
    program=$build/window/qt/torvane
fi
output=${2:-docs/screenshot.png}
if [ "${3:-}" = dark ]; then
    install_missing qt6-gtk-platformtheme
    export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
fi
. scripts/xvfb.sh
start_xvfb

"$program" &
stop_on_exit $!
window=$(xdotool search --sync --onlyvisible --name "$TORVANE_CAPTION")
sleep 0.5

# Positions in pixels inside the client area, from the layout: start field, end field,
# then the calculate button.
xdotool mousemove --window "$window" 420 53 click 1 type 100
xdotool mousemove --window "$window" 420 93 click 1 type 200
xdotool mousemove --window "$window" 64 196 click 1
xdotool mousemove --window "$window" 300 340
sleep 0.5
/usr/bin/import -window "$window" "$output"
echo "Wrote $output"
