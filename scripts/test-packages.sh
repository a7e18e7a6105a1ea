#!/usr/bin/env bash
# Builds the packages from configured and built trees and checks them the way a user gets
# them. The Debian package: its desktop entry and metainfo pass the freedesktop validators,
# it installs with apt, the installed /usr/bin/torvane opens its window under Xvfb, and it
# removes again. The Windows zip, when a Windows tree exists: Torvane.exe and the Bulgarian
# read-me, both at its top.
#   scripts/test-packages.sh [native tree] [Windows tree]    defaults: build build-windows
set -euo pipefail
cd "$(dirname "$0")/.."

native_tree=${1:-build}
windows_tree=${2:-build-windows}
app_id=org.example.torvane
caption_text="Информатика - целочислени частно и остатък"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

fail() {
    echo "test-packages: $*" >&2
    exit 1
}

cache_value() { # tree, variable
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

work=$(mktemp -d)
source scripts/xvfb.sh
program_pid=""
installed_here=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    stop_xvfb
    if [ -n "$installed_here" ]; then
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q torvane >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

[ -f "$native_tree/CMakeCache.txt" ] || fail "$native_tree is not a configured build tree"
version=$(cache_value "$native_tree" CMAKE_PROJECT_VERSION)
publisher=$(cache_value "$native_tree" TORVANE_PUBLISHER_URL)
[ -n "$version" ] && [ -n "$publisher" ] || fail "no version or publisher in $native_tree"

echo "== Debian package $version from $native_tree"
cpack --config "$native_tree/CPackConfig.cmake" -B "$native_tree/packages"
deb="$native_tree/packages/torvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "cpack did not write $deb"
dpkg-deb --info "$deb"

[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb --field "$deb" Homepage)" = "$publisher" ] || fail "the package's homepage is not $publisher"
depends=$(dpkg-deb --field "$deb" Depends)
for needed in fonts-liberation libqt6widgets6 libc6; do
    grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

staged="$work/deb"
dpkg-deb --extract "$deb" "$staged"
for path in usr/bin/torvane \
    "usr/share/applications/$app_id.desktop" \
    "usr/share/icons/hicolor/32x32/apps/$app_id.png" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "usr/share/metainfo/$app_id.metainfo.xml" \
    usr/share/doc/torvane/copyright; do
    [ -f "$staged/$path" ] || fail "the package lacks /$path"
done

# Warnings count as failures: desktop-file-validate prints them but still exits 0.
desktop_report=$(desktop-file-validate "$staged/usr/share/applications/$app_id.desktop" 2>&1) ||
    fail "desktop-file-validate: $desktop_report"
[ -z "$desktop_report" ] || fail "desktop-file-validate: $desktop_report"
echo "desktop-file-validate: no complaints"
appstreamcli validate --no-net "$staged/usr/share/metainfo/$app_id.metainfo.xml"
grep -q "<release version=\"$version\"" "$staged/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo has no release $version"

echo "== Installing, starting and removing $deb"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=120 \
    "$(realpath "$deb")"
installed_here=yes
[ "$(dpkg-query -W -f='${Version}' torvane)" = "$version" ] || fail "torvane $version is not installed"
[ "$(dpkg-query -S /usr/bin/torvane | cut -d: -f1)" = torvane ] || fail "/usr/bin/torvane is not the package's"

start_xvfb || fail "Xvfb did not start"

env -u QT_QPA_PLATFORM /usr/bin/torvane &
program_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name "$caption_text" | head -n 1) ||
    fail "no window named ...$caption_text appeared within 30 s"
caption=$(xdotool getwindowname "$window")
[ "$caption" = "$publisher $caption_text" ] || fail "the caption is \"$caption\""
kill -0 "$program_pid" 2>/dev/null || fail "/usr/bin/torvane ended on its own"
echo "The installed program shows its window: \"$caption\""
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=120 torvane
installed_here=""
[ ! -e /usr/bin/torvane ] || fail "/usr/bin/torvane is still there after the removal"
[ ! -e "/usr/share/applications/$app_id.desktop" ] || fail "the desktop entry outlived the removal"

if [ ! -f "$windows_tree/CPackConfig.cmake" ]; then
    echo "== No Windows tree in $windows_tree: the zip is not built"
    exit 0
fi
windows_version=$(cache_value "$windows_tree" CMAKE_PROJECT_VERSION)
windows_publisher=$(cache_value "$windows_tree" TORVANE_PUBLISHER_URL)
echo "== Windows zip $windows_version from $windows_tree"
cpack --config "$windows_tree/CPackConfig.cmake" -B "$windows_tree/packages"
zip="$windows_tree/packages/Torvane-$windows_version-win64.zip"
[ -f "$zip" ] || fail "cpack did not write $zip"
unzip -l "$zip"
listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$listing" = "Torvane.exe readme-bg.txt " ] || fail "the zip holds: $listing"
[ "$(unzip -p "$zip" Torvane.exe | head -c 2)" = MZ ] || fail "Torvane.exe in the zip is no Windows program"

readme="$work/readme-bg.txt"
unzip -p "$zip" readme-bg.txt >"$readme"
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the read-me has no UTF-8 mark"
iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null || fail "the read-me is not UTF-8"
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "the read-me has lines without CRLF"
grep -q "Версия: $windows_version"$'\r' "$readme" || fail "the read-me does not give version $windows_version"
grep -qF "$windows_publisher" "$readme" || fail "the read-me does not give $windows_publisher"
echo "The zip holds Torvane.exe and readme-bg.txt"
