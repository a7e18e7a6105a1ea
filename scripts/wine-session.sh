# Sourced by the scripts that run Torvane.exe under Wine, after scripts/common.sh: installs
# mingw-w64 and Wine, builds the Windows tree, starts a private X display and a private Wine
# prefix inside it, and stops both again when the script ends.
# shellcheck shell=bash

# Wine's 32-bit side (wine32) runs the 32-bit program, in a 32-bit prefix or in a 64-bit one.
# fonts-liberation: the stand-ins for Times New Roman and the system font that a Debian desktop
# gives Wine, so that the window is tested in the faces its users see.
add_architecture i386
install_missing cmake make fonts-liberation g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix \
    googletest libfast-float-dev libfmt-dev python3-pefile wine wine64 wine32:i386 xvfb xauth
# The preset and tree, unless the script names others before it sources this file:
# windows-x64, or windows-x86 for the 32-bit program (i686).
windows_preset=${windows_preset:-windows-x64}
windows_build=${windows_build:-build-windows}

build_windows() { # further cache settings...
    cmake --preset "$windows_preset" -B "$windows_build" "$@"
    cmake --build "$windows_build" -j "$jobs"
}

source scripts/xvfb.sh

# Prefixes started besides the main one (start_wine_at_dpi), stopped with it.
wine_dpi_prefixes=()

stop_wine_session() {
    local prefix
    for prefix in "${wine_dpi_prefixes[@]}"; do
        WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    done
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
    stop_xvfb
}

start_wine() {
    on_exit stop_wine_session
    export WINEPREFIX="$PWD/$windows_build/wine-prefix"
    # A 32-bit Windows for the 32-bit program, unless the script sets wine_arch=win64 to run it
    # on a 64-bit one.
    if [ -n "${wine_arch:-}" ]; then
        export WINEARCH=$wine_arch
    elif [ "$windows_preset" = windows-x86 ]; then
        export WINEARCH=win32
    else
        export WINEARCH=win64
    fi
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

# A copy of the main prefix whose screen has DPI dots per inch (LogPixels), at
# $windows_build/wine-prefix-${DPI}dpi, made once and started like the main one. Call after
# start_wine.
start_wine_at_dpi() {
    local dpi=$1
    local prefix="$PWD/$windows_build/wine-prefix-${dpi}dpi"
    if [ ! -f "$prefix/system.reg" ]; then
        # The main prefix's server writes its registry out as it ends.
        wineserver -k
        rm -rf "$prefix"
        cp -a "$WINEPREFIX" "$prefix"
        WINEPREFIX=$prefix wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
            /t REG_DWORD /d "$dpi" /f >/dev/null
        WINEPREFIX=$prefix wineserver -w
        start_wine
    fi
    wine_dpi_prefixes+=("$prefix")
    WINEPREFIX=$prefix wineserver -p
    WINEPREFIX=$prefix wine cmd /c exit >/dev/null 2>&1 </dev/null
}
