# Sourced by the scripts that run Torvane.exe under Wine: builds the Windows tree, starts a
# private X display and a private Wine prefix inside it, and stops both again on exit.
# shellcheck shell=bash

windows_build=build-windows

build_windows() {
    cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DTORVANE_WERROR=ON
    cmake --build "$windows_build" -j "$(nproc)"
}

xvfb_pid=""

stop_wine_session() {
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}

start_display() {
    local display=97
    while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
        display=$((display + 1))
    done
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$display"
    local tries
    for tries in $(seq 50); do
        if xdpyinfo >/dev/null 2>&1; then return 0; fi
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
        sleep 0.2
    done
    echo "Xvfb did not start on $DISPLAY" >&2
    return 1
}

start_wine() {
    export WINEPREFIX="$PWD/$windows_build/wine-prefix"
    export WINEARCH=win64
    export WINEDEBUG=-all
    # No Mono or Gecko: the program needs neither, and their installers would open dialogs.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the Wine prefix $WINEPREFIX"
        wineboot -i
        # Xvfb runs no window manager, which Wine would wait for at every window it hides.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
        wineserver -w
    fi
    # One server and one set of Wine's own background processes for every program run here,
    # started now so that they do not hold on to the output of the first program that runs.
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 </dev/null
}
