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

# Wine prefixes are made once per machine, for each Wine version, architecture and DPI, in a
# cache outside the tree (TORVANE_CACHE, by default ~/.cache/torvane), and each run works in a
# copy of its own in a temporary folder, which stop_wine_session removes: two runs side by side
# never share a live prefix, and a run leaves none behind.
wine_cache=${TORVANE_CACHE:-${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}/.cache/torvane}

# The temporary folders of the prefixes this script started, stopped and removed with it.
wine_folders=()

stop_wine_session() {
    local folder
    for folder in "${wine_folders[@]}"; do
        WINEPREFIX=$folder/prefix wineserver -k 2>/dev/null || true
        WINEPREFIX=$folder/prefix wineserver -w 2>/dev/null || true
        rm -rf "$folder"
    done
    wine_folders=()
    stop_xvfb
}

# wine_environment ARCH: what every Wine program here runs with, in a prefix of ARCH (win64 or
# win32).
wine_environment() {
    export WINEARCH=$1
    export WINEDEBUG=-all
    # No Mono or Gecko: the program needs neither, and their installers would open dialogs.
    export WINEDLLOVERRIDES="mscoree,mshtml="
}

# cached_wine_prefix ARCH DPI: sets cached_prefix to the cache's prefix of ARCH whose screen has
# DPI dots per inch (LogPixels), made first where it is not there yet, under a lock, so that runs
# side by side make it once. It is never run in: only copied. Needs a display.
cached_wine_prefix() {
    local arch=$1 dpi=$2 version prefix lock
    if [ "$dpi" != 96 ]; then
        cached_wine_prefix "$arch" 96 # the one it is made from
    fi
    version=$(wine --version | tr -cs 'A-Za-z0-9.' '-')
    prefix=$wine_cache/${version%-}-$arch-${dpi}dpi
    mkdir -p "$wine_cache"
    exec {lock}>"$prefix.lock"
    flock "$lock"
    if [ ! -f "$prefix/system.reg" ]; then
        echo "Creating the Wine prefix $prefix" >&2
        rm -rf "$prefix.new"
        if [ "$dpi" = 96 ]; then
            WINEPREFIX=$prefix.new WINEARCH=$arch wineboot -i >&2
            # Xvfb runs no window manager, which Wine would wait for at every window it hides.
            WINEPREFIX=$prefix.new wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
                >/dev/null
        else
            copy_wine_prefix "$cached_prefix" "$prefix.new"
            WINEPREFIX=$prefix.new wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
                /t REG_DWORD /d "$dpi" /f >/dev/null
        fi
        # The server writes the registry out as it ends, and no Wine process may hold the lock.
        WINEPREFIX=$prefix.new wineserver -w
        mv "$prefix.new" "$prefix"
    fi
    exec {lock}>&-
    cached_prefix=$prefix
}

# copy_wine_prefix FROM TO: a prefix at TO like the one at FROM. Wine's own programs and
# libraries in the system folders, nine tenths of it, are hard links to the same files, which
# Wine only reads (a new Wine version has prefixes of its own); every other file is copied.
copy_wine_prefix() {
    local from=$1 to=$2 file
    cp -al "$from" "$to"
    find "$to" -type f -links +1 ! -path "$to/drive_c/windows/system32/*" \
        ! -path "$to/drive_c/windows/syswow64/*" -print0 |
        while IFS= read -r -d '' file; do
            cp -p "$file" "$file.copy"
            mv "$file.copy" "$file"
        done
}

# new_wine_prefix ARCH DPI: sets new_prefix to a fresh copy of the cached prefix of ARCH and DPI,
# in a temporary folder, with its server and Wine's own background processes started, so that
# they do not hold on to the output of the first program that runs. Needs a display.
new_wine_prefix() {
    local folder
    wine_environment "$1"
    cached_wine_prefix "$1" "$2"
    folder=$(mktemp -d "${TMPDIR:-/tmp}/torvane-wine.XXXXXX")
    # The copy's hard links need the cache's file system. Where the temporary folder is on
    # another (Debian 13 mounts a tmpfs on /tmp), the copy goes into the cache's runs/ instead.
    if ! ln "$cached_prefix/system.reg" "$folder/link" 2>/dev/null; then
        rmdir "$folder"
        mkdir -p "$wine_cache/runs"
        folder=$(mktemp -d "$wine_cache/runs/torvane-wine.XXXXXX")
    fi
    rm -f "$folder/link"
    wine_folders+=("$folder")
    new_prefix=$folder/prefix
    copy_wine_prefix "$cached_prefix" "$new_prefix"
    WINEPREFIX=$new_prefix wineserver -p
    WINEPREFIX=$new_prefix wine cmd /c exit >/dev/null 2>&1 </dev/null
}

# start_wine: WINEPREFIX, a new prefix at 96 DPI for the tree's program, stopped and removed
# when the script ends. A 32-bit Windows for the 32-bit program, unless the script sets
# wine_arch=win64 to run it on a 64-bit one.
start_wine() {
    local arch=win64
    if [ -n "${wine_arch:-}" ]; then
        arch=$wine_arch
    elif [ "$windows_preset" = windows-x86 ]; then
        arch=win32
    fi
    on_exit stop_wine_session
    new_wine_prefix "$arch" 96
    export WINEPREFIX=$new_prefix
}
