#!/usr/bin/env bash
# Builds Torvane-<version>-x64.msi (or -x86.msi, the 32-bit program's) in a Windows tree of its
# own and uses it the way a school lab's management tool does, in a fresh 64-bit Wine prefix on
# a private X display:
# - two builds, the second one later and with the clock three days ahead, give the same bytes;
# - a silent install puts the program, the licence, the Start-menu shortcut and one entry in
#   Apps & features in place, and the installed program opens its window;
# - installing the same package again, and a later version over it, leave one entry;
#   an earlier version over a later one is refused;
# - on a Windows older than 7 (Wine told it is XP) the package refuses to install;
# - a silent removal leaves no file, folder, shortcut or registry key behind.
#   scripts/test-msi.sh [tree] [x64|x86]    defaults: build-msi x64
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
install_missing xdotool wixl msitools faketime
windows_arch=${2:-x64}
windows_preset=windows-$windows_arch
wine_arch=win64
. scripts/wine-session.sh

windows_build=${1:-build-msi}
caption_text=$TORVANE_CAPTION
# A 32-bit package goes into the 32-bit Program Files and registry view of a 64-bit Windows.
if [ "$windows_arch" = x86 ]; then
    program_files="Program Files (x86)"
    software='Software\Wow6432Node'
    other_software='Software'
    template=Intel
else
    program_files="Program Files"
    software='Software'
    other_software='Software\Wow6432Node'
    template=x64
fi
apps_entries="HKLM\\$software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"

msi_property() { # package, property
    msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"
}

started=$(date +%s)
build_windows -DTORVANE_TESTS=OFF >/dev/null
version=$(cache_value "$windows_build" CMAKE_PROJECT_VERSION)
publisher=$(cache_value "$windows_build" TORVANE_PUBLISHER_URL)
work="$PWD/$windows_build/msi-test"
rm -rf "$work"
mkdir -p "$work"

echo "== Building Torvane-$version-$windows_arch.msi twice, and a version 1.01"
cpack_msi=(cpack --config "$windows_build/CPackConfig.cmake" -G External)
"${cpack_msi[@]}" -B "$work/first" >/dev/null
[ "$(faketime -f +3d date +%s)" -gt $(($(date +%s) + 2 * 86400)) ] ||
    fail "faketime does not move the clock"
# The files the second build writes get times of the real clock, which the cabinet keeps in
# steps of two seconds.
sleep 2
faketime -f +3d "${cpack_msi[@]}" -B "$work/second" >/dev/null
msi="$work/first/Torvane-$version-$windows_arch.msi"
cmp "$msi" "$work/second/Torvane-$version-$windows_arch.msi" ||
    fail "two builds of one commit give different packages"
echo "Both builds: $(sha256sum "$msi" | cut -d' ' -f1), $(stat -c %s "$msi") bytes"
"${cpack_msi[@]}" -D CPACK_PACKAGE_VERSION=1.01 -B "$work/later" >/dev/null
later_msi="$work/later/Torvane-1.01-$windows_arch.msi"

summary=$(msiinfo suminfo "$msi")
grep -qx "Template: $template;1026" <<<"$summary" ||
    fail "the package is not $windows_arch and Bulgarian: $summary"
msiinfo export "$msi" _ForceCodepage | tr -d '\r\0' | grep -qx $'1251\t_ForceCodepage' ||
    fail "the tables are not marked as code page 1251"
[ "$(msiinfo export "$msi" CustomAction | wc -l)" -eq 3 ] || fail "the package has custom actions"
product_code=$(msi_property "$msi" ProductCode)
later_product_code=$(msi_property "$later_msi" ProductCode)
[ "$(msi_property "$msi" ProductVersion)" = 1.0.0 ] || fail "ProductVersion is not 1.0.0"
[ "$(msi_property "$later_msi" UpgradeCode)" = "$(msi_property "$msi" UpgradeCode)" ] ||
    fail "version 1.01 has another UpgradeCode"
[ "$later_product_code" != "$product_code" ] || fail "version 1.01 has the same ProductCode"

start_xvfb
rm -rf "$windows_build/wine-prefix"
start_wine >/dev/null
# No menu entries on the host for the shortcuts the installer creates in the prefix.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe="
drive_c="$WINEPREFIX/drive_c"
install_dir="$drive_c/$program_files/Torvane"
installed_exe="C:\\$program_files\\Torvane\\Torvane.exe"

msiexec() { # /i or /x, package
    wine msiexec "$1" "$(winepath -w "$2")" /qn
}

registry() { # key: its export as UTF-8 text
    local file="$work/export.reg"
    # The 64-bit view: where Wine's 32-bit side is installed, `wine reg` is the 32-bit reg.exe,
    # which would read the 32-bit view and miss what a 64-bit package wrote.
    wine reg export "$1" "$(winepath -w "$file")" /y /reg:64 >/dev/null 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r'
    rm -f "$file"
}

snapshot() { # name: every file of drive C: and every key and value of both Software trees
    (cd "$drive_c" && find . | sort) >"$work/files-$1"
    {
        registry 'HKLM\Software'
        # Wine keeps settings of the running session there.
        registry 'HKCU\Software' | awk '/^\[/ { wine = /^\[HKEY_CURRENT_USER\\Software\\Wine[]\\]/ } !wine'
    } >"$work/registry-$1"
}

apps_entries_shown() { # the Apps & features entries named Torvane: "shown KEY" or "hidden KEY"
    registry "$apps_entries" | awk '
        /^\[/ { key = $0; next }
        $0 == "\"DisplayName\"=\"Torvane\"" { named[key] = 1 }
        $0 == "\"SystemComponent\"=dword:00000001" { hidden[key] = 1 }
        END { for (k in named) print (k in hidden ? "hidden " : "shown ") k }' | sort
}

hex() { od -An -v -tx1 | tr -d ' \n'; }

check_installed() { # version, product code
    local entry expected
    entry=$(registry "$apps_entries\\Torvane")
    entry_value() { sed -n "s/^\"$1\"=//p" <<<"$entry"; }
    cmp "$install_dir/Torvane.exe" "$windows_build/window/win32/Torvane.exe" ||
        fail "$installed_exe is not the packaged program"
    grep -q "Torvane contributors" "$install_dir/LICENSE.txt" || fail "LICENSE.txt is not the licence"

    # Windows puts a per-machine shortcut into the Start menu of all users; Wine's installer
    # into that of the user who installs.
    local shortcuts
    shortcuts=$(cd "$drive_c" && find ProgramData users -name Torvane.lnk -path "*/Start Menu/Programs/*")
    [ "$(grep -c . <<<"$shortcuts")" -eq 1 ] ||
        fail "not one Start-menu shortcut Torvane.lnk: ${shortcuts:-none}"
    local shortcut
    shortcut=$(hex <"$drive_c/$shortcuts")
    grep -q "$(printf '%s' "$installed_exe" | hex)" <<<"$shortcut" ||
        fail "the shortcut does not start $installed_exe"
    grep -q "$(printf '%s' "$caption_text" | iconv -f UTF-8 -t UTF-16LE | hex)" <<<"$shortcut" ||
        fail "the shortcut's description is not \"$caption_text\""

    local key="HKEY_LOCAL_MACHINE\\$software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
    expected="hidden [$key\\$2]
shown [$key\\Torvane]"
    [ "$(apps_entries_shown)" = "$expected" ] ||
        fail "Apps & features does not list Torvane once: $(apps_entries_shown)"
    # Wine's own Add/Remove Programs lists what a user sees, a line key|||name for each entry:
    # Wine 8 writes them to standard output, Wine 10 to standard error.
    local listed
    listed=$(wine uninstaller --list 2>&1 | tr -d '\r' | grep -F '|||' || true)
    [ "$listed" = "Torvane|||Torvane" ] || fail "Wine's Add/Remove Programs lists: $listed"
    ! registry "HKLM\\$other_software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" |
        grep -q Torvane || fail "an entry for Torvane in the registry view of the other Windows"
    [ "$(entry_value DisplayVersion)" = "\"$1\"" ] || fail "DisplayVersion is not $1"
    [ "$(entry_value Publisher)" = "\"$publisher\"" ] || fail "Publisher is not $publisher"
    [ "$(entry_value Comments)" = "\"$caption_text\"" ] ||
        fail "the entry's comment is $(entry_value Comments)"
    [ "$(entry_value DisplayIcon)" = "\"${installed_exe//\\/\\\\},0\"" ] ||
        fail "DisplayIcon is $(entry_value DisplayIcon)"
    [ "$(entry_value QuietUninstallString)" = "\"MsiExec.exe /X$2 /qn\"" ] ||
        fail "QuietUninstallString is $(entry_value QuietUninstallString)"
    local bytes
    bytes=$(($(stat -c %s "$install_dir/Torvane.exe") + $(stat -c %s "$install_dir/LICENSE.txt")))
    [ "$(entry_value EstimatedSize)" = "$(printf 'dword:%08x' $(((bytes + 1023) / 1024)))" ] ||
        fail "EstimatedSize is $(entry_value EstimatedSize) for $bytes bytes"
    local icon
    icon=$(registry 'HKLM\Software\Classes\Installer\Products' |
        sed -n 's/^"ProductIcon"="\(.*\)"$/\1/p' | sed 's/\\\\/\\/g')
    [ -n "$icon" ] || fail "no product icon"
    cmp "$(winepath -u "$icon")" resources/torvane.ico || fail "the product icon $icon is not torvane.ico"
}

check_removed() { # what was installed
    snapshot removed
    local files registry_left
    files=$(diff "$work/files-before" "$work/files-removed" | grep '^[<>]' |
        grep -vx '> ./windows/Installer' || true)
    [ -z "$files" ] || fail "the removal of $1 left files or folders: $files"
    # Windows Installer's own containers stay, empty, as on any Windows machine.
    registry_left=$(diff --unchanged-line-format= --old-line-format='< %L' --new-line-format='> %L' \
        "$work/registry-before" "$work/registry-removed" | grep -vx '> ' |
        grep -Evx '> \[HKEY_LOCAL_MACHINE\\Software\\(Classes\\Installer|Microsoft\\Windows\\CurrentVersion\\Installer)(\\(Features|Products|UpgradeCodes|UserData|S-1-5-18|Components))*\]' ||
        true)
    [ -z "$registry_left" ] || fail "the removal of $1 left registry entries: $registry_left"
    echo "The removal of $1 left nothing behind"
}

snapshot before
echo "== Installing Torvane-$version-$windows_arch.msi"
msiexec /i "$msi" || fail "msiexec /i ended with $?"
check_installed "$version" "$product_code"
echo "Installed: the program, the licence, the shortcut and one entry in Apps & features"

wine "$installed_exe" &
program_pid=$!
stop_on_exit $program_pid
window=$(timeout 60 xdotool search --sync --onlyvisible --name "$caption_text" | head -n 1) ||
    fail "the installed program showed no window within 60 s"
caption=$(xdotool getwindowname "$window")
[ "$caption" = "$publisher $caption_text" ] || fail "the caption is \"$caption\""
echo "The installed program shows its window: \"$caption\""
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true

msiexec /i "$msi" || fail "installing the same package again ended with $?"
check_installed "$version" "$product_code"
echo "Installing it again changes nothing"

msiexec /x "$msi" || fail "msiexec /x ended with $?"
check_removed "$version"

echo "== Upgrading $version to 1.01"
msiexec /i "$msi" || fail "msiexec /i ended with $?"
msiexec /i "$later_msi" || fail "installing 1.01 over $version ended with $?"
check_installed 1.01 "$later_product_code"
! msiexec /i "$msi" 2>/dev/null || fail "$version installed over 1.01"
check_installed 1.01 "$later_product_code"
echo "1.01 replaces $version, and $version does not replace 1.01"
msiexec /x "$later_msi" || fail "msiexec /x ended with $?"
check_removed 1.01

echo "== Installing on a Windows older than 7"
# Wine reports the Windows version it is told; Windows Installer takes VersionNT from it.
wine reg add 'HKCU\Software\Wine' /v Version /d winxp64 /f >/dev/null
! msiexec /i "$msi" 2>/dev/null || fail "the package installed on Windows XP"
wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null
check_removed "the refused installation"

echo "test-msi: passed in $(($(date +%s) - started)) s"
