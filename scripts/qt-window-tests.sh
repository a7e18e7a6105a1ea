# Sourced by the scripts that run the Qt window's tests on a real display.
# shellcheck shell=bash

# run_qt_window_tests BUILD: the window's tests from the tree BUILD, on the display that
# QT_QPA_PLATFORM and the environment name. The soak test measures the heap, not the display,
# and stays with ctest.
run_qt_window_tests() {
    local build=$1 name
    for name in input behaviour look copy case; do
        echo "qt_${name}_test on $QT_QPA_PLATFORM"
        LC_ALL=C.UTF-8 LANG=C.UTF-8 "$build/tests/qt/qt_${name}_test" -silent
    done
    echo "qt_fallback_font_test on $QT_QPA_PLATFORM"
    # fontconfig takes a relative name as one inside its own configuration directory.
    LC_ALL=C.UTF-8 LANG=C.UTF-8 FONTCONFIG_FILE="$(realpath "$build")/tests/qt/dejavu-only/fonts.conf" \
        "$build/tests/qt/qt_fallback_font_test" -silent
}

# desktop_entry_key KEY: the value of KEY in the program's desktop entry.
desktop_entry_key() {
    sed -n "s/^$1=//p" resources/org.example.torvane.desktop
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
