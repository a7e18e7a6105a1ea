#!/usr/bin/env bash
# Checks the release packages of a dist folder (scripts/release.sh) the way a user gets them.
# The Debian package: its fields and files, lintian, the freedesktop validators on its desktop
# entry and metainfo (installed, started and removed again it is checked in minimal Debian trees by
# scripts/test-minimal-install.sh, never on this machine). The Windows zip:
# Torvane.exe, the Bulgarian read-me and the licence, all at its top. The MSI and the web archive
# carry the licence too; the web archive holds everything in its one folder.
#   scripts/test-packages.sh [dist folder] [native release tree]
#   defaults: dist build-release/native (the tree gives the expected version and publisher)
set -euo pipefail
cd "$(dirname "$0")/.."

dist=${1:-dist}
native_tree=${2:-build-release/native}
. scripts/common.sh
install_missing dpkg-dev file python3-pefile lintian desktop-file-utils appstream unzip msitools
app_id=$TORVANE_APP_ID

work=$(mktemp -d)
on_exit "rm -rf '$work'"

# Alone and without folders, it checks a release of HEAD that it builds first.
if [ $# -eq 0 ] && [ ! -f "$native_tree/CMakeCache.txt" ]; then
    scripts/release.sh build-release "$dist"
fi
[ -f "$native_tree/CMakeCache.txt" ] || fail "$native_tree is not a configured build tree"
version=$(cache_value "$native_tree" CMAKE_PROJECT_VERSION)
publisher=$(cache_value "$native_tree" TORVANE_PUBLISHER_URL)
[ -n "$version" ] && [ -n "$publisher" ] || fail "no version or publisher in $native_tree"
holder=$(sed -n 's/^Copyright (c) [0-9]* //p' LICENSE)
[ -n "$holder" ] || fail "LICENSE names no copyright holder"

deb="$dist/torvane_${version}_$(dpkg --print-architecture).deb"
echo "== Debian package $deb"
[ -f "$deb" ] || fail "there is no $deb"
dpkg-deb --info "$deb"

[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb --field "$deb" Homepage)" = "$publisher" ] || fail "the package's homepage is not $publisher"
has_relation() { # field, package
    grep -qE "(^|, )$2( |,|$)" <<<"$(dpkg-deb --field "$deb" "$1")" ||
        fail "$1 lacks $2: $(dpkg-deb --field "$deb" "$1")"
}
# Qt's platform plugins are only recommended by libqt6gui6; Wayland and Qt's Bulgarian texts
# are welcome but not needed to start.
for needed in fonts-liberation qt6-qpa-plugins libqt6widgets6 libc6; do
    has_relation Depends "$needed"
done
for wanted in qt6-wayland qt6-translations-l10n; do
    has_relation Recommends "$wanted"
done

staged="$work/deb"
dpkg-deb --extract "$deb" "$staged"
for path in usr/bin/torvane \
    "usr/share/applications/$app_id.desktop" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "usr/share/metainfo/$app_id.metainfo.xml" \
    usr/share/doc/torvane/copyright \
    usr/share/doc/torvane/changelog.gz \
    usr/share/man/man1/torvane.1.gz \
    usr/share/man/bg/man1/torvane.1.gz; do
    [ -f "$staged/$path" ] || fail "the package lacks /$path"
done
for size in $TORVANE_THEME_ICON_SIZES; do
    icon="$staged/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ -f "$icon" ] || fail "the package has no ${size}x${size} icon"
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "not a $size px PNG: $(file "$icon")"
done

copyright="$staged/usr/share/doc/torvane/copyright"
grep -qx "License: Expat" "$copyright" || fail "the copyright file does not name the Expat licence"
grep -qx "Copyright: [0-9]* $holder" "$copyright" || fail "the copyright file does not name $holder"
zcat "$staged/usr/share/doc/torvane/changelog.gz" | head -n 1 | grep -qF "torvane ($version) " ||
    fail "the changelog does not begin with version $version"

echo "== lintian"
# Errors and warnings fail; the pedantic and informational tags are shown for the record.
lintian --fail-on error,warning --pedantic --display-info "$deb" || fail "lintian reports errors or warnings"
echo "lintian: no errors, no warnings"

# Warnings count as failures: desktop-file-validate prints them but still exits 0.
desktop_report=$(desktop-file-validate "$staged/usr/share/applications/$app_id.desktop" 2>&1) ||
    fail "desktop-file-validate: $desktop_report"
[ -z "$desktop_report" ] || fail "desktop-file-validate: $desktop_report"
echo "desktop-file-validate: no complaints"
metainfo="$staged/usr/share/metainfo/$app_id.metainfo.xml"
# Even a pedantic note fails unless the repository keeps it, with its reason: appstreamcli still
# exits 0 on those.
appstream_report=$(appstreamcli validate --no-net --pedantic "$metainfo") ||
    fail "appstreamcli rejects the metainfo: $appstream_report"
check_appstream_notes "$appstream_report"
echo "appstreamcli validate --pedantic: no complaints but those kept in packaging/appstream-notes.txt"
grep -q "<release version=\"$version\" date=\"[0-9-]*\">" "$metainfo" ||
    fail "the metainfo has no dated release $version"
grep -q "<description><p>" "$metainfo" || fail "the metainfo's release $version has no description"

check_zip() { # name (win64, win32), its Torvane.exe's kind (scripts/pe_facts.py), the read-me's Windows
    local zip="$dist/Torvane-$version-$1.zip" text kind
    echo "== Windows zip $zip"
    [ -f "$zip" ] || fail "there is no $zip"
    unzip -l "$zip"
    listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
    [ "$listing" = "LICENSE.txt Torvane.exe readme-bg.txt " ] || fail "the zip holds: $listing"
    unzip -p "$zip" Torvane.exe >"$work/Torvane-$1.exe"
    kind=$(/usr/bin/python3 scripts/pe_facts.py kind "$work/Torvane-$1.exe")
    [ "$kind" = "$2" ] || fail "Torvane.exe in $zip is a $kind, not a $2"

    # Notepad needs CRLF line ends; the text itself is the repository's LICENSE.
    for text in readme-bg.txt LICENSE.txt; do
        unzip -p "$zip" "$text" >"$work/$text"
        [ "$(grep -c $'\r$' "$work/$text")" = "$(wc -l <"$work/$text")" ] || fail "$text has lines without CRLF"
    done
    tr -d '\r' <"$work/LICENSE.txt" | cmp -s - LICENSE || fail "LICENSE.txt in the zip is not LICENSE"
    readme="$work/readme-bg.txt"
    [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the read-me has no UTF-8 mark"
    iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null || fail "the read-me is not UTF-8"
    grep -q "Версия: $version"$'\r' "$readme" || fail "the read-me does not give version $version"
    grep -qF "$publisher" "$readme" || fail "the read-me does not give $publisher"
    grep -qF "Изисква Windows 7 SP1 или по-нов. $3" "$readme" ||
        fail "the read-me does not name Windows 7 SP1 and \"$3\""
    echo "The zip holds Torvane.exe ($2), readme-bg.txt and LICENSE.txt"
}
check_zip win64 "PE32+ GUI x86-64" "За 64-битов Windows; за 32-битов има"
check_zip win32 "PE32 GUI i386" "Работи на 32-битов и на 64-битов Windows."

web="$dist/Torvane-$version-web.tar.gz"
for arch in x64 x86; do
    msi="$dist/Torvane-$version-$arch.msi"
    echo "== The licence and the launch condition in $msi"
    rm -rf "$work/msi"
    msiextract -C "$work/msi" "$msi" >/dev/null
    # msitools names the 32-bit Program Files folder, not the 64-bit one.
    licence=$(find "$work/msi" -name LICENSE.txt)
    [ "$(grep -c . <<<"$licence")" -eq 1 ] || fail "not one LICENSE.txt in $msi: ${licence:-none}"
    tr -d '\r' <"$licence" | cmp -s - LICENSE || fail "the LICENSE.txt of $msi is not LICENSE"
    msiinfo export "$msi" LaunchCondition | tr -d '\r' |
        grep -qx $'Installed OR VersionNT >= 601\tTorvane изисква Windows 7 SP1 или по-нов.' ||
        fail "$msi does not refuse Windows before 7"
done
echo "== The licence in $web"
web_folder="Torvane-$version-web"
tar -xOzf "$web" "$web_folder/LICENSE.txt" | cmp -s - LICENSE || fail "the web archive's LICENSE.txt is not LICENSE"
echo "The MSIs and the web archive carry LICENSE"
echo "== $web unpacks into $web_folder/ alone"
web_entries=$(tar -tzf "$web")
outside=$(grep -v "^$web_folder/" <<<"$web_entries" || true)
[ -z "$outside" ] || fail "the web archive has entries outside $web_folder/: $outside"
for page in index.html Torvane.html README.txt; do
    grep -qx "$web_folder/$page" <<<"$web_entries" || fail "the web archive has no $web_folder/$page"
done
echo "All of it is in $web_folder/"
