#!/usr/bin/env bash
# Works the Qt window by keyboard alone under the screen reader Orca, on an X server of its own
# with a window manager and an accessibility bus of their own, and checks what Orca says: the
# announcement after each press, the list's current line as the focus enters it, a field's whole
# value. Orca writes every phrase it would speak to its debug log; no synthesiser is needed.
#   scripts/test-orca.sh [BUILD]      BUILD: a tree of the native preset (build/), built when
#                                     it is the default one
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/common.sh
if [ -z "${TORVANE_ORCA_SESSION:-}" ]; then
    install_missing orca at-spi2-core dbus-daemon openbox xvfb xauth xdotool fonts-liberation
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
# Orca keeps its settings under HOME; a fresh one gives its defaults.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
log=$work/orca.log

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
stop_on_exit $!
openbox >/dev/null 2>&1 &
stop_on_exit $!
# Orca's own launcher, as `orca --debug-file LOG` runs it, but with its log written line by line,
# to be read while it runs, and without its look for other Orcas of this user by process name:
# those of other sessions on this machine are not this test's to refuse or to end.
/usr/bin/python3 - "$log" >/dev/null 2>&1 <<'EOF_ORCA' &
import functools, runpy, sys
log = sys.argv[1]
sys.argv = ["orca", "--debug-file", log]
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")["main"].__globals__
launcher["open"] = functools.partial(open, buffering=1)
launcher["otherOrcas"] = lambda: []
launcher["setProcessName"] = lambda name: None
sys.exit(launcher["main"]())
EOF_ORCA
stop_on_exit $!

# The phrases Orca has spoken so far, one a line, without its voice settings.
spoken() {
    sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)'[[{].*$/\1/p" "$log" 2>/dev/null
}

heard=0 # phrases already checked
# expect_speech WHAT PHRASE: waits until Orca speaks PHRASE, exactly, after what was checked;
# 20 s at most, for a slow machine's first start of Orca.
expect_speech() {
    local what=$1 phrase=$2 line
    for _ in $(seq 200); do
        line=$(spoken | tail -n +$((heard + 1)) | grep -n -x -F -- "$phrase" | head -n 1 |
            cut -d: -f1) || true
        if [ -n "$line" ]; then
            heard=$((heard + line))
            echo "Orca, $what: '$phrase'"
            return 0
        fi
        sleep 0.1
    done
    echo "Orca said, since the last check:" >&2
    spoken | tail -n +$((heard + 1)) >&2
    fail "$what: Orca did not say '$phrase'"
}

keys() {
    xdotool key --delay 150 "$@"
}

expect_speech "once started" "Screen reader on."
"$build/window/qt/torvane" &
program_pid=$!
stop_on_exit $program_pid
timeout 20 xdotool search --sync --pid "$program_pid" --name "$TORVANE_CAPTION" >/dev/null
expect_speech "at start, on the statement" "Условие на задачата read only text."

keys Tab Tab Tab Tab
expect_speech "in the start field" "Начало: text."
xdotool type --delay 100 100
keys Tab
expect_speech "in the end field" "Край: text."
xdotool type --delay 100 200
keys Return
expect_speech "after Enter" "notification Общо: 4."
keys Return
expect_speech "after Enter once more" "notification Общо: 4."

keys shift+Tab
expect_speech "back in the start field, its value whole" "100 selected."
keys shift+Tab shift+Tab shift+Tab
expect_speech "entering the list" "Резултати."
expect_speech "entering the list, its first line" " 120 =  11* 10 +  10."
keys Down
expect_speech "Down in the list" " 143 =  12* 11 +  11."

keys Tab Tab space
expect_speech "after «Изтрий»" "notification Прозорецът е изчистен."
keys shift+Tab space
expect_speech "after «Изчисли» on empty fields" "notification Общо: 0."

# A fifth digit typed into «Край» is refused and said so, once for the two refused keys; the
# press then counts what the field kept.
keys Tab Tab Tab
expect_speech "back in the end field" "Край: text."
xdotool type --delay 100 400000
expect_speech "after a fifth digit" "notification Полето приема най-много 4 знака."
keys Return
expect_speech "after Enter on 1 to 4000" "notification Общо: 62."
told=$(spoken | grep -c -x -F "notification Полето приема най-много 4 знака.") || true
[ "$told" = 1 ] || fail "Orca told the refusal of the two keys $told times"
echo "Orca told the refusal of the two keys once"
