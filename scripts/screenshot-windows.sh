#!/usr/bin/env bash
# Takes docs/screenshot-windows.png: Torvane.exe under Wine after a calculation of 100 to 200,
# typed and pressed from the keyboard as a user would. Needs xdotool and ImageMagick.
#   scripts/screenshot-windows.sh [OUTPUT]
#   scripts/screenshot-windows.sh --high-contrast [OUTPUT]   the window under High Contrast
#       Black (docs/screenshot-windows-high-contrast.png), which Wine itself cannot turn on
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing xdotool imagemagick fonts-liberation
. scripts/wine-session.sh

program=window/win32/Torvane.exe
output=docs/screenshot-windows.png
if [ "${1:-}" = --high-contrast ]; then
    program=tests/win32/high_contrast_window.exe
    output=docs/screenshot-windows-high-contrast.png
    shift
fi
output=${1:-$output}

build_windows
start_xvfb
start_wine
# Wine has no Times New Roman of its own; Liberation Serif has the same metrics.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Times New Roman" \
    /d "Liberation Serif" /f >/dev/null

wine "$windows_build/$program" &
stop_on_exit $!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "$TORVANE_CAPTION")
sleep 1

# The focus starts on the statement; four Tabs reach the start field, and three back from the
# end field the calculate button.
xdotool key --delay 100 Tab Tab Tab Tab
xdotool type --delay 100 100
xdotool key Tab
xdotool type --delay 100 200
xdotool key --delay 100 shift+Tab shift+Tab shift+Tab space
sleep 1
mkdir -p "$(dirname "$output")"
/usr/bin/import -window "$window" "$output"
echo "Wrote $output"
