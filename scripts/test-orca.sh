#!/usr/bin/env bash
# Works the Qt window by keyboard alone under the screen reader Orca, on an X server of its own
# with a window manager and an accessibility bus of their own, and checks what Orca says: the
# announcement after each press, the list's current line as the focus enters it, a field's whole
# value, the list's menu. Orca speaks Bulgarian, as a Bulgarian student's does (scripts/orca.sh).
#   scripts/test-orca.sh [BUILD]      BUILD: a tree of the native preset (build/), built when
#                                     it is the default one
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/common.sh
. scripts/orca.sh
if [ -z "${TORVANE_ORCA_SESSION:-}" ]; then
    install_missing "${orca_packages[@]}"
    . scripts/qt-window-tests.sh
    use_qt_window_tree "${1:-}"
    . scripts/xvfb.sh
    start_xvfb
    # A session bus of its own, ended with the test; the accessibility bus is started from it.
    TORVANE_ORCA_SESSION=1 dbus-run-session -- "$0" "$build"
    exit
fi

build=$1
work=$(mktemp -d)
on_exit "rm -rf $work"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_orca "$work"
[ -z "${TORVANE_ORCA_LOG:-}" ] || on_exit "cp $work/orca.log '$TORVANE_ORCA_LOG'"

"$build/window/qt/torvane" &
program_pid=$!
stop_on_exit $program_pid
timeout 20 xdotool search --sync --pid "$program_pid" --name "$TORVANE_CAPTION" >/dev/null
expect_words "at start, on the statement" "Условие на задачата само за четене текст"

keys Tab
expect_words "the empty list" "Резултати. $(list_role)"
keys Tab Tab Tab
expect_words "in the start field" "Начало: текст"
xdotool type --delay 100 100
keys Tab
expect_words "in the end field" "Край: текст"
xdotool type --delay 100 200
keys Return
expect_words "after Enter" "известяване Общо: 4"
keys Return
expect_words "after Enter once more" "известяване Общо: 4"
keys BackSpace
expect_words "BackSpace after a press, the digit it takes" "0"
keys Left
expect_words "Left after a press, the digit it passes" "0"

keys shift+Tab
expect_words "back in the start field, its value whole" "100 избрано"
keys shift+Tab shift+Tab shift+Tab
expect_words "entering the list" "Резултати"
expect_words "entering the list, its first line" "120 = 11* 10 + 10"
keys Down
expect_words "Down in the list" "143 = 12* 11 + 11"
keys Menu
expect_words "the list's menu from the keyboard, its first item" "Копирай"
keys Escape
# Held as a person holds them: Orca 48 tells a copy only when the clipboard changes while the
# keys are down (after their release the last key is no longer Ctrl+C), and xdotool's own press
# releases them at once.
xdotool keydown ctrl+c
sleep 0.5
xdotool keyup ctrl+c
expect_words "Ctrl+C on the list, Orca's own word for it" "Избраното е копирано в буфера за обмен"

keys Tab Tab space
expect_words "after «Изтрий»" "известяване Прозорецът е изчистен"
keys shift+Tab space
expect_words "after «Изчисли» on empty fields" "известяване Общо: 0"

keys Tab Tab Tab
expect_words "in the end field once more" "Край: текст"
xdotool type --delay 100 9e99
keys Return
expect_words "an end out of range, its message" "Крайната стойност е извън обхвата, \
който програмата може да обработи (от -32768 до 32767). Въведете число в този обхват."
# Orca 48 echoes the Return that opened the message after the message, before its button.
expect_words "an end out of range, then its button" "Добре бутон"
keys Return
expect_words "the message closed, back in the end field" "Край: текст"

# A fifth digit typed into «Край» is refused and said so, once for the two refused keys; the
# press then counts what the field kept.
keys ctrl+a
xdotool type --delay 100 400000
expect_words "after a fifth digit" "известяване Полето приема най-много 4 знака"
keys Return
expect_words "after Enter on 1 to 4000" "известяване Общо: 62"
told=$(spoken | grep -c -F "Полето приема най-много 4 знака") || true
[ "$told" = 1 ] || fail "Orca told the refusal of the two keys $told times"
echo "Orca told the refusal of the two keys once"
