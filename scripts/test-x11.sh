#!/usr/bin/env bash
# Runs the Qt window's tests (ctest's label x11) on an X server of their own, then starts the
# program there and checks what a window manager and a dock read: the window class that the desktop entry's
# StartupWMClass names, equal minimum and maximum sizes and no maximising, the icon sizes, that
# the window comes up with its fontconfig reading stalled, and, started without any locale, the
# legacy window name that tools search by, and what the list's menu, opened by the Menu key, puts on the
# clipboard.
#   scripts/test-x11.sh [BUILD]      BUILD: a tree of the native preset (build/), built when
#                                    it is the default one
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/common.sh
install_missing xvfb xauth x11-utils xdotool xclip fonts-dejavu-core
. scripts/qt-window-tests.sh
. scripts/xvfb.sh

use_qt_window_tree "${1:-}"
start_xvfb
ctest --preset x11 --test-dir "$build"

# XDG data folders: an empty one, whatever this machine has installed, and one whose icon theme
# holds the program's icon as the package installs it.
work=$(mktemp -d)
on_exit "rm -rf $work"
largest=${TORVANE_THEME_ICON_SIZES##* }
mkdir -p "$work/no-data" "$work/installed/icons/hicolor/${largest}x$largest/apps"
cp "resources/icons/torvane-$largest.png" \
    "$work/installed/icons/hicolor/${largest}x$largest/apps/$TORVANE_APP_ID.png"

XDG_DATA_HOME=$work/no-data XDG_DATA_DIRS=$work/no-data "$build/window/qt/torvane" &
program_pid=$!
stop_on_exit $program_pid
window=$(timeout 20 xdotool search --sync --pid "$program_pid" --name "$TORVANE_CAPTION")

wm_class=$(xprop -id "$window" WM_CLASS)
startup_class=$(desktop_entry_key StartupWMClass)
[[ "$wm_class" == *"\"$startup_class\""* ]] ||
    fail "the desktop entry's StartupWMClass \"$startup_class\" does not match $wm_class"

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
[ -n "$min" ] && [ "$min" = "$max" ] ||
    fail "the window is resizable: minimum size ($min), maximum size ($max)"

# A window manager offers maximising when the Motif hints' functions (second field) hold 0x10.
functions=$(xprop -id "$window" _MOTIF_WM_HINTS | awk -F', ' '{print $2}')
(((functions & 0x10) == 0)) || fail "a window of fixed size offers maximising"

# Where no icon theme has the program's icon, the window's own is all a dock has.
icons=$(window_icon_sizes "$window")
for size in $TORVANE_THEME_ICON_SIZES; do
    [[ " $icons" == *" $size "* ]] || fail "the window icon has no $size px picture (it has: $icons)"
done
echo "On X11: window class $wm_class, fixed size $min, icon sizes $icons"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true

# Installed, docks and switchers take the icon theme's by the app id: the window carries what
# window managers draw themselves, and nothing larger.
XDG_DATA_HOME=$work/no-data XDG_DATA_DIRS=$work/installed "$build/window/qt/torvane" &
program_pid=$!
stop_on_exit $program_pid
window=$(timeout 20 xdotool search --sync --pid "$program_pid" --name "$TORVANE_CAPTION")
icons=$(window_icon_sizes "$window")
[ "$icons" = "$(installed_window_icon_sizes)" ] ||
    fail "installed, the window icon has the sizes $icons, not $(installed_window_icon_sizes)"
echo "On X11, with the icon in the icon theme: icon sizes $icons"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true

# A start whose fontconfig reading beside the application's set-up never ends, as on a machine
# too loaded to run it: the window comes up all the same.
LD_PRELOAD=$build/tests/qt/libstalled_fontconfig_reading.so "$build/window/qt/torvane" &
program_pid=$!
stop_on_exit $program_pid
window=$(timeout 20 xdotool search --sync --pid "$program_pid" --onlyvisible --name "$TORVANE_CAPTION") ||
    fail "with its fontconfig reading stalled, the program shows no window within 20 s" \
        "(the program $(kill -0 "$program_pid" 2>/dev/null && echo runs || echo ended)," \
        "the X server $(kill -0 "$xvfb_pid" 2>/dev/null && echo runs || echo ended))"
echo "On X11, with the fontconfig reading beside the set-up stalled: the window shows"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true

# Started with no locale at all, the program must still write its legacy WM_NAME in a form that
# tools decode (COMPOUND_TEXT or UTF-8, not the UTF-8 bytes typed as Latin-1 STRING), so that a
# search by name, which reads WM_NAME, finds the window. The tools themselves read it as UTF-8.
env -i DISPLAY="$DISPLAY" "$build/window/qt/torvane" 2>/dev/null &
program_pid=$!
stop_on_exit $program_pid
window=$(timeout 20 xdotool search --sync --all --pid "$program_pid" --onlyvisible --class torvane |
    head -n 1) || fail "the program started without a locale shows no window"
wm_name=$(LC_ALL=C.UTF-8 xprop -id "$window" WM_NAME)
[[ "$wm_name" =~ ^WM_NAME\((COMPOUND_TEXT|UTF8_STRING)\)\ =\ \".*"$TORVANE_CAPTION"\"$ ]] ||
    fail "without a locale the window's WM_NAME is $wm_name"
found=$(LC_ALL=C.UTF-8 xdotool search --all --pid "$program_pid" --name "$TORVANE_CAPTION") || true
[ "$found" = "$window" ] || fail "without a locale xdotool search --name misses the window"
echo "Without a locale: $wm_name"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true

control_place=$build/tests/control_place

# The UTF-8 character set taken for the window's name leaves numbers to the user's locale: under
# LANG=bg_BG, which the C library here lacks, a start of 2.5 comes back with the decimal comma.
env -i DISPLAY="$DISPLAY" LANG=bg_BG "$build/window/qt/torvane" 2>/dev/null &
program_pid=$!
stop_on_exit $program_pid
window=$(timeout 20 xdotool search --sync --all --pid "$program_pid" --onlyvisible --class torvane |
    head -n 1) || fail "the program started under LANG=bg_BG shows no window"
# The centre of the start field, then of the same field again to copy what it shows.
xdotool mousemove --window "$window" $(control_centre Text2_0) click 1 type 2.5
xdotool key Tab type 9
xdotool key Return
xdotool mousemove --window "$window" $(control_centre Text2_0) click 1 key ctrl+a ctrl+c
start=""
for _ in $(seq 20); do
    start=$(clipboard_text)
    [ "$start" = "2,5" ] && break
    sleep 0.1
done
[ "$start" = "2,5" ] || fail "under LANG=bg_BG the start 2.5 came back as \"$start\", not 2,5"
echo "Under LANG=bg_BG: the start 2.5 is written back as $start"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true

# The list's menu opened by the Menu key as X11 delivers it, and «Копирай всички» chosen by the
# keyboard: another X client reads every line, each ended by LF.
"$build/window/qt/torvane" &
program_pid=$!
stop_on_exit $program_pid
window=$(timeout 20 xdotool search --sync --pid "$program_pid" --name "$TORVANE_CAPTION")
copied=$(mktemp)
on_exit "rm -f '$copied'"
copy_all_lines "$window" "$(control_centre Text2_0)" "$(control_first_line List1_0)" "$copied"
lines=$(wc -l <"$copied")
last=$(tail -n 1 "$copied")
end=$(tail -c 1 "$copied" | od -An -c)
# wc counts line ends: 69 of them, the last one after the last line too.
[ "$lines" = 69 ] && [ "$last" = " 4899 =  70* 69 +  69" ] && [ "$end" = "  \n" ] ||
    fail "the list's menu copied $lines line ends of 1 to 5000, the last line \"$last\""
echo "On X11: the list's menu copies the $lines lines of 1 to 5000, the last \"$last\""

# A paste of 1 MiB and of 100 MB from another X client into «Начало:», offered as UTF8_STRING
# (as xterm offers it) and as text/plain;charset=utf-8 (as GTK programs and browsers do): the
# field keeps 1111 at once, and the figures are the program's peak memory (VmHWM) before and
# after each paste. Qt's X11 plugin turns a UTF8_STRING whole into a string before the program
# can read any of it; of the other the program converts its first bytes only.
peak_kib() { sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status"; }
for offered in "text/plain;charset=utf-8" UTF8_STRING; do
    "$build/window/qt/torvane" &
    program_pid=$!
    stop_on_exit $program_pid
    window=$(timeout 20 xdotool search --sync --pid "$program_pid" --name "$TORVANE_CAPTION")
    for bytes in 1048576 100000000; do
        head -c "$bytes" /dev/zero | tr '\0' 1 |
            xclip -selection clipboard -t "$offered" -loops 1 &
        clip_pid=$!
        sleep 0.5
        before=$(peak_kib "$program_pid")
        started=$SECONDS
        xdotool mousemove --window "$window" $(control_centre Text2_0) click 1 key ctrl+a BackSpace ctrl+v
        xdotool key ctrl+a ctrl+c
        wait "$clip_pid" 2>/dev/null || true
        kept=""
        for _ in $(seq 50); do
            kept=$(clipboard_text)
            [ "$kept" = 1111 ] && break
            sleep 0.1
        done
        [ "$kept" = 1111 ] ||
            fail "after a paste of $bytes bytes as $offered the start field holds \"$kept\""
        echo "On X11, a paste of $bytes bytes as $offered keeps 1111 within" \
            "$((SECONDS - started)) s; peak memory $before KiB before," \
            "$(peak_kib "$program_pid") KiB after"
    done
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
done

# On a display of 8 bits of colour, which Qt 6 cannot draw on, the program says so in words
# and ends with status 1 before it builds its window.
stop_xvfb
start_xvfb 8
status=0
message=$(timeout 20 "$build/window/qt/torvane" 2>&1 >/dev/null) || status=$?
[ "$status" = 1 ] && grep -q "^torvane: дисплеят показва само 8 бита цвят" <<<"$message" ||
    fail "on an 8-bit display the program ended with status $status, saying: $message"
echo "On an 8-bit X display: status 1, \"$(grep "^torvane:" <<<"$message")\""
