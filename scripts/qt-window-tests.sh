# Sourced by the scripts that run the Qt window's tests on a real display, after
# scripts/common.sh.
# shellcheck shell=bash

# use_qt_window_tree [BUILD]: sets build to the tree BUILD, which ./build.sh test built, or
# without it to build/, which it installs what is missing for, configures (preset native) and
# builds.
use_qt_window_tree() {
    build=${1:-}
    if [ -z "$build" ]; then
        build=build
        install_missing "${native_packages[@]}"
        cmake --preset native
        cmake --build --preset native -j "$jobs"
    fi
}

# desktop_entry_key KEY: the value of KEY in the program's desktop entry.
desktop_entry_key() {
    sed -n "s/^$1=//p" "resources/$TORVANE_APP_ID.desktop"
}
