# Sourced by the project's scripts, once they are in the repository's top folder: what they
# share. Brings install_missing (scripts/install-missing.sh) and the program's values
# (resources/values.env).
# shellcheck shell=bash
. scripts/install-missing.sh
. resources/values.env

jobs=$(nproc)
# What the native tree (preset native: the Qt window and its tests) builds with.
native_packages=(cmake make g++ pkg-config libgtest-dev qt6-base-dev qt6-base-private-dev qt6-l10n-tools fonts-liberation
    libfontconfig-dev libexpat1-dev libgl-dev libfast-float-dev libfmt-dev qt6-translations-l10n qt6-wayland
    fonts-dejavu-core)
# What scripts/release.sh adds: the Windows tree, the packagers and the web tree.
release_packages=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix dpkg-dev zip wixl msitools
    emscripten)
# Clang, its sanitizer and fuzzer runtimes, LLVM's tools and libc++, in the version the machine's
# Debian release makes its default (14 in Debian 12, 19 in Debian 13): Debian's unversioned
# packages depend on that version's and install the unversioned commands clang, clang++ and
# llvm-symbolizer, which the presets and scripts name.
llvm_packages=(clang libclang-rt-dev llvm libc++-dev libc++abi-dev)

# host_release: the codename of the Debian release this machine runs (bookworm, trixie).
host_release() {
    (. /etc/os-release && echo "${VERSION_CODENAME:-}")
}

# fail MESSAGE: says what went wrong, naming the script, and ends it.
fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

# cache_value TREE VARIABLE: the value of a cache variable of the configured build tree TREE.
cache_value() {
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# check_appstream_notes REPORT: fails unless every note in REPORT, the output of appstreamcli
# validate, is an info or pedantic note kept in packaging/appstream-notes.txt.
check_appstream_notes() {
    local severity tag unexpected=""
    # Each note is "S: COMPONENT:LINE: TAG ...", S one of E, W, I and P.
    while read -r severity tag; do
        [[ $severity == [IP] ]] && grep -qE "^$severity $tag( |\$)" packaging/appstream-notes.txt ||
            unexpected+="$severity: $tag"$'\n'
    done < <(sed -nE 's/^([EWIP]): [^ ]+ ([^ ]+).*/\1 \2/p' <<<"$1")
    [ -z "$unexpected" ] ||
        fail "appstreamcli's notes that packaging/appstream-notes.txt does not keep:"$'\n'"$unexpected$1"
}

# on_exit COMMAND: runs COMMAND (one shell line) when the script ends, however it ends. The
# commands run in the reverse order of their registration, so that what started last stops
# first; one that fails does not keep the others from running.
exit_commands=()
on_exit() {
    exit_commands=("$1" "${exit_commands[@]}")
    trap run_exit_commands EXIT
}
run_exit_commands() {
    local command
    for command in "${exit_commands[@]}"; do
        eval "$command" || true
    done
}

# stop_on_exit PID: ends the background process PID, if it still runs, when the script ends.
stop_on_exit() {
    on_exit "stop_process $1"
}

# stop_process PID: asks PID to end and waits for it, but kills it once 5 s have gone by: Orca,
# asked to end while the accessibility bus does not answer it, may never end by itself.
stop_process() {
    kill "$1" 2>/dev/null || true
    (sleep 5 && kill -9 "$1") >/dev/null 2>&1 &
    local killer=$!
    wait "$1" 2>/dev/null || true
    kill "$killer" 2>/dev/null || true
}

# use_llvm_symbolizer: sanitizer reports name files and lines only when they find
# llvm-symbolizer, which the llvm package installs under that name.
use_llvm_symbolizer() {
    install_missing llvm
    if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
        ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer) || fail "llvm-symbolizer is not on PATH"
        export ASAN_SYMBOLIZER_PATH
    fi
}
