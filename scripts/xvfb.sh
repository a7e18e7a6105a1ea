# Sourced by the scripts that need an X display of their own, after scripts/common.sh.
# start_xvfb [DEPTH] starts Xvfb on a free display, of 24 bits of colour unless DEPTH says
# otherwise, waits until it takes clients and exports DISPLAY;
# stop_xvfb ends it again, as does the end of the script; window_icon_sizes reads a window's icons;
# control_centre and control_first_line say where a click lands in the window's controls.
# shellcheck shell=bash

install_missing xvfb xauth

xvfb_pid=""
xvfb_log=""

start_xvfb() {
    local numbers
    numbers=$(mktemp)
    xvfb_log=$(mktemp)
    # Xvfb writes the display number it chose once it accepts connections.
    Xvfb -displayfd 3 -screen 0 "1024x768x${1:-24}" -nolisten tcp 3>"$numbers" 2>"$xvfb_log" &
    xvfb_pid=$!
    on_exit stop_xvfb
    for _ in $(seq 100); do
        if [ -s "$numbers" ]; then
            DISPLAY=":$(head -n 1 "$numbers")"
            export DISPLAY
            rm -f "$numbers"
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$numbers"
    echo "Xvfb did not start" >&2
    return 1
}

# An X server that ended before it was told to leaves its last words in the output: the clients
# that then failed say only that they found no display.
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        if ! kill "$xvfb_pid" 2>/dev/null; then
            wait "$xvfb_pid" 2>/dev/null
            echo "Xvfb on $DISPLAY had ended by itself (status $?); its last words:" >&2
            tail -n 20 "$xvfb_log" >&2
        fi
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
    rm -f "$xvfb_log"
}

# window_icon_sizes WINDOW: the sizes of the window's _NET_WM_ICON pictures, smallest first, each
# followed by a blank; installed_window_icon_sizes: what they must be where the icon theme holds
# the program's icon, in the same form.
window_icon_sizes() {
    # xprop reads 4 KB of a property unless told more; a 256 px picture alone is 256 KB.
    xprop -len 100000000 -id "$1" _NET_WM_ICON |
        sed -n 's/.*Icon (\([0-9]*\) x \1).*/\1/p' | sort -n | tr '\n' ' '
}
installed_window_icon_sizes() {
    local size
    for size in $TORVANE_WINDOW_ICON_SIZES; do
        ((size > TORVANE_LARGEST_ICON_DRAWN_BY_WINDOW)) || printf '%s ' "$size"
    done
}

# clipboard_text: what the clipboard holds, as another X client reads it; nothing after 2 s.
clipboard_text() {
    timeout 2 xclip -o -selection clipboard 2>/dev/null || true
}

# copy_all_lines WINDOW START LIST FILE: calculates 1 to 5000 in the Qt window WINDOW, clicking
# the start field at START and the list's first line at LIST ("X Y" each), chooses «Копирай
# всички» in the list's menu opened by the Menu key, and writes what the clipboard then holds,
# as another X client reads it, into FILE (once it has 69 line ends, or after 2 s).
copy_all_lines() {
    local window=$1 start=$2 list=$3 file=$4
    # shellcheck disable=SC2086 # each point is two words, X and Y
    xdotool mousemove --window "$window" $start click 1 type 1
    xdotool key Tab type 5000
    xdotool key Return
    # shellcheck disable=SC2086
    xdotool mousemove --window "$window" $list click 1
    xdotool key Menu
    sleep 0.5
    # Opened from the keyboard, the menu starts at «Копирай»; one Down is «Копирай всички».
    xdotool key Down Return
    for _ in $(seq 20); do
        clipboard_text >"$file"
        [ "$(wc -l <"$file")" = 69 ] && break
        sleep 0.1
    done
}

# control_centre NAME: the middle of the window's control NAME, where a click lands in it;
# control_first_line NAME: a point on the first line of the list NAME, whatever its height. Both
# as "X Y" in the window at 96 DPI, from the layout table as tests/control_place of a native tree
# prints it: the script sets control_place to that program.
control_centre() {
    local left top width height
    read -r left top width height < <("$control_place" "$1")
    echo "$((left + width / 2)) $((top + height / 2))"
}
control_first_line() {
    local left top width height
    read -r left top width height < <("$control_place" "$1")
    echo "$((left + width / 2)) $((top + 8))"
}
