#!/usr/bin/env bash
# Builds Torvane-<version>-x64.msi (or -x86.msi, the 32-bit program's) in a Windows tree of its
# own and uses it the way a school lab's management tool does, in a fresh 64-bit Wine prefix on
# a private X display:
# - two builds, the second one later and with the clock three days ahead, give the same bytes,
#   and the cabinet dates its files at SOURCE_DATE_EPOCH (default: the last commit's time);
# - a silent install puts the program, the licence, the Start-menu shortcut and one entry in
#   Apps & features in place, and the installed program opens its window;
# - installing the same package again, and a later version over it, leave one entry;
#   an earlier version over a later one is refused;
# - another build of the same version (another publisher) replaces the installed one;
# - the package of the other Windows (x86 for x64, x64 for x86), built in a tree of its own,
#   installed first, is replaced: one program, one shortcut, one entry;
# - an upgrade and a removal while the program runs leave, once it has closed and Wine has
#   restarted, one copy, or none but the file Wine could not delete while it ran; the program
#   closes when it is told that the session ends (WM_ENDSESSION with ENDSESSION_CLOSEAPP, as
#   the Restart Manager asks); closed first, a removal leaves nothing;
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
    other_program_files="Program Files"
    software='Software\Wow6432Node'
    other_software='Software'
    template=Intel
    display_name="Torvane (32-битова версия)"
    other_arch=x64
    mingw=x86_64-w64-mingw32-g++-posix
else
    program_files="Program Files"
    other_program_files="Program Files (x86)"
    software='Software'
    other_software='Software\Wow6432Node'
    template=x64
    display_name="Torvane (64-битова версия)"
    other_arch=x86
    mingw=i686-w64-mingw32-g++-posix
fi
apps_entries="HKLM\\$software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"

msi_property() { # package, property
    msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"
}

le() { # file, offset, bytes: the little-endian number there
    od -An -tu1 -j "$2" -N "$3" "$1" | awk '{ for (i = NF; i >= 1; i--) n = n * 256 + $i } END { print n }'
}

cabinet_dates() { # package: "name date time" for each file of its cabinet, as MS-DOS numbers
    local cabinet="$work/check.cab" entry count name_length
    msiinfo extract "$1" torvane.cab >"$cabinet"
    entry=$(le "$cabinet" 16 4)
    count=$(le "$cabinet" 28 2)
    for ((file = 0; file < count; file++)); do
        name_length=$(od -An -tu1 -j $((entry + 16)) -N 256 -v "$cabinet" | tr -s ' ' '\n' |
            grep -n -m1 -x 0 | cut -d: -f1)
        name_length=$((name_length - 2)) # od's first field is empty
        echo "$(dd if="$cabinet" bs=1 skip=$((entry + 16)) count="$name_length" status=none)" \
            "$(le "$cabinet" $((entry + 10)) 2) $(le "$cabinet" $((entry + 12)) 2)"
        entry=$((entry + 16 + name_length + 1))
    done
}

started=$(date +%s)
build_windows -DTORVANE_TESTS=OFF >/dev/null
version=$(cache_value "$windows_build" CMAKE_PROJECT_VERSION)
publisher=$(cache_value "$windows_build" TORVANE_PUBLISHER)
publisher_url=$(cache_value "$windows_build" TORVANE_PUBLISHER_URL)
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
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
IFS=' ' read -r year month day hour minute second <<<"$(date -u -d "@$epoch" '+%Y %-m %-d %-H %-M %-S')"
dos_date=$((((year - 1980) << 9) | (month << 5) | day))
dos_time=$(((hour << 11) | (minute << 5) | (second / 2)))
dates=$(cabinet_dates "$msi")
[ "$(awk '{ print $2, $3 }' <<<"$dates" | sort -u)" = "$dos_date $dos_time" ] ||
    fail "the cabinet's files are not dated $(date -u -d "@$epoch"): $dates"
[ "$(grep -c . <<<"$dates")" -eq 2 ] || fail "the cabinet does not hold two files: $dates"
echo "The cabinet dates its files $(date -u -d "@$epoch" '+%F %T') UTC"
msiinfo export "$msi" File | tr -d '\r' | grep -q $'^TorvaneExe\tProgram\tTorvane.exe\t[0-9]*\t1.0.0.0\t1026\t' ||
    fail "the File table gives Torvane.exe no version 1.0.0.0: $(msiinfo export "$msi" File)"
"${cpack_msi[@]}" -D CPACK_PACKAGE_VERSION=1.01 -B "$work/later" >/dev/null
later_msi="$work/later/Torvane-1.01-$windows_arch.msi"
# Another build of the same version: a school's, with its own name and address.
rebuilt_publisher="Примерно училище"
"${cpack_msi[@]}" -D "CPACK_TORVANE_PUBLISHER=$rebuilt_publisher" \
    -D CPACK_TORVANE_PUBLISHER_URL=https://school.invalid -B "$work/rebuilt" >/dev/null
rebuilt_msi="$work/rebuilt/Torvane-$version-$windows_arch.msi"

echo "== Building the package of the other Windows, Torvane-$version-$other_arch.msi"
other_build="$windows_build/other-$other_arch"
cmake --preset "windows-$other_arch" -B "$other_build" -DTORVANE_TESTS=OFF >/dev/null
cmake --build "$other_build" -j "$jobs" >/dev/null
cpack --config "$other_build/CPackConfig.cmake" -G External -B "$work/other" >/dev/null
other_msi="$work/other/Torvane-$version-$other_arch.msi"
# What the Restart Manager would send, from a program of its own.
$mingw -municode -static -O2 tests/win32/end_session.cpp -o "$work/end_session.exe"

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
rebuilt_product_code=$(msi_property "$rebuilt_msi" ProductCode)
other_product_code=$(msi_property "$other_msi" ProductCode)
[ "$rebuilt_product_code" != "$product_code" ] ||
    fail "another build of $version has the same ProductCode"
[ "$other_product_code" != "$product_code" ] || fail "the $other_arch package has the same ProductCode"
for package in "$rebuilt_msi" "$other_msi"; do
    [ "$(msi_property "$package" UpgradeCode)" = "$(msi_property "$msi" UpgradeCode)" ] ||
        fail "$package has another UpgradeCode"
done
# The same version is upgraded too: the row that finds earlier versions includes its maximum.
msiinfo export "$msi" Upgrade | tr -d '\r' | grep -q $'\t1.0.0\t\t513\t\tWIX_UPGRADE_DETECTED$' ||
    fail "the package does not replace the same version: $(msiinfo export "$msi" Upgrade)"

start_xvfb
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
        $0 ~ /^"DisplayName"="Torvane( \(.*\))?"$/ { named[key] = 1 }
        $0 == "\"SystemComponent\"=dword:00000001" { hidden[key] = 1 }
        END { for (k in named) print (k in hidden ? "hidden " : "shown ") k }' | sort
}

hex() { od -An -v -tx1 | tr -d ' \n'; }

check_installed() { # version, product code[, publisher, address]
    local entry expected
    local expected_publisher=${3:-$publisher} expected_url=${4:-$publisher_url}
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
    # Wine's own Add/Remove Programs lists what a user sees, a line key|||name for each entry
    # with a name and an UninstallString, in the console's code page (1252 in these prefixes).
    # Wine 8 writes Torvane's Cyrillic as question marks; Wine 10 leaves out an entry whose name
    # that code page cannot hold (one of Latin letters beside it is listed), so there it lists
    # nothing of Torvane, and the entry's name and UninstallString below are what it would read.
    local listed
    listed=$(wine uninstaller --list 2>&1 | tr -d '\r' | grep -F '|||' || true)
    if [ "$(wine --version | sed -n 's/^wine-\([0-9]*\).*/\1/p')" -lt 10 ]; then
        [ "$(grep -c . <<<"$listed")" -eq 1 ] && [[ "$listed" == 'Torvane|||Torvane ('* ]] ||
            fail "Wine's Add/Remove Programs lists: $listed"
    else
        [ -z "$listed" ] || fail "Wine's Add/Remove Programs lists: $listed"
    fi
    [ "$(entry_value UninstallString)" = "\"MsiExec.exe /X$2\"" ] ||
        fail "UninstallString is $(entry_value UninstallString)"
    ! registry "HKLM\\$other_software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" |
        grep -q Torvane || fail "an entry for Torvane in the registry view of the other Windows"
    [ "$(entry_value DisplayVersion)" = "\"$1\"" ] || fail "DisplayVersion is not $1"
    [ "$(entry_value DisplayName)" = "\"$display_name\"" ] ||
        fail "DisplayName is $(entry_value DisplayName)"
    [ "$(entry_value Publisher)" = "\"$expected_publisher\"" ] ||
        fail "Publisher is $(entry_value Publisher), not $expected_publisher"
    [ "$(entry_value URLInfoAbout)" = "\"$expected_url\"" ] ||
        fail "URLInfoAbout is $(entry_value URLInfoAbout), not $expected_url"
    [ ! -e "$drive_c/$other_program_files/Torvane" ] ||
        fail "a second copy in $other_program_files: $(ls "$drive_c/$other_program_files/Torvane")"
    local copies
    copies=$(cd "$drive_c" && find . -iname 'Torvane*.exe' -not -path './windows/Installer/*')
    [ "$copies" = "./$program_files/Torvane/Torvane.exe" ] || fail "not one copy of the program: $copies"
    [ "$(ls -A "$install_dir" | tr '\n' ' ')" = "LICENSE.txt Torvane.exe " ] ||
        fail "$install_dir holds $(ls -A "$install_dir")"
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
[ "$caption" = "$publisher_url $caption_text" ] || fail "the caption is \"$caption\""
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

echo "== Installing another build of $version over it"
msiexec /i "$msi" || fail "msiexec /i ended with $?"
msiexec /i "$rebuilt_msi" || fail "installing another build of $version over it ended with $?"
check_installed "$version" "$rebuilt_product_code" "$rebuilt_publisher" https://school.invalid
echo "The other build replaced it: Publisher \"$rebuilt_publisher\""
msiexec /x "$rebuilt_msi" || fail "msiexec /x ended with $?"
check_removed "the other build"

echo "== Installing Torvane-$version-$other_arch.msi, then Torvane-$version-$windows_arch.msi"
msiexec /i "$other_msi" || fail "msiexec /i of the $other_arch package ended with $?"
[ -f "$drive_c/$other_program_files/Torvane/Torvane.exe" ] ||
    fail "the $other_arch package did not install into $other_program_files"
msiexec /i "$msi" || fail "installing the $windows_arch package over the $other_arch one ended with $?"
check_installed "$version" "$product_code"
echo "The $windows_arch package replaced the $other_arch one: one program, one shortcut, one entry"
msiexec /x "$msi" || fail "msiexec /x ended with $?"
check_removed "the $windows_arch package after the $other_arch one"

start_installed() { # the installed program, until its window shows
    wine "$installed_exe" &
    program_pid=$!
    stop_on_exit $program_pid
    timeout 60 xdotool search --sync --onlyvisible --name "$caption_text" >/dev/null ||
        fail "the installed program showed no window within 60 s"
}

end_session() { # tells the running program that the session ends, and waits for it to close
    local milliseconds
    milliseconds=$(wine "$(winepath -w "$work/end_session.exe")" | tr -d '\r') ||
        fail "the program did not close on WM_ENDSESSION with ENDSESSION_CLOSEAPP"
    wait "$program_pid" 2>/dev/null || true
    echo "The program closed $milliseconds ms after WM_ENDSESSION (ENDSESSION_CLOSEAPP)"
}

restart_wine() { # as Windows restarts: the renames and deletions left for then are done
    wine wineboot -r >/dev/null 2>&1
}

# msiexec's exit code as a Linux process ends with it: the low 8 bits.
exit_code() { # Windows exit code
    echo $(($1 % 256))
}
restart_needed=$(exit_code 3010) # ERROR_SUCCESS_REBOOT_REQUIRED

echo "== Upgrading to 1.01 and removing it while the program runs"
msiexec /i "$msi" || fail "msiexec /i ended with $?"
start_installed
status=0
msiexec /i "$later_msi" || status=$?
[ "$status" -eq "$restart_needed" ] && status="3010 (a restart is needed)"
echo "The upgrade over the running program ended with $status"
[ "$status" = 0 ] || [ "$status" = "3010 (a restart is needed)" ] ||
    fail "the upgrade over the running program failed"
end_session
restart_wine
check_installed 1.01 "$later_product_code"
echo "Once the program had closed and Wine had restarted: 1.01, one copy"
start_installed
status=0
msiexec /x "$later_msi" || status=$?
[ "$status" -eq "$restart_needed" ] && status="3010 (a restart is needed)"
echo "The removal while the program runs ended with $status"
[ "$status" = 0 ] || [ "$status" = "3010 (a restart is needed)" ] ||
    fail "the removal of the running program failed"
end_session
restart_wine
# Windows' Restart Manager closes the program before the files go; without it, Windows deletes
# a file in use at the next restart and msiexec ends with 3010. Wine has neither: it leaves the
# file where it is and ends with 0. Anything else left is a fault.
leftover=$(cd "$drive_c" && find "./$program_files/Torvane" 2>/dev/null | sort | tr '\n' ' ')
if [ "$leftover" = "./$program_files/Torvane ./$program_files/Torvane/Torvane.exe " ]; then
    echo "Wine left $installed_exe, which was in use (the lab's advice: taskkill first)"
    rm -r "$install_dir"
elif [ -n "$leftover" ]; then
    fail "the removal of the running program left $leftover"
fi
check_removed "1.01 while it ran"

echo "== Removing it as a lab is advised to: the program closed first, then msiexec /x"
# Wine 8's taskkill finds no process by its name, so the program is closed as above.
msiexec /i "$msi" || fail "msiexec /i ended with $?"
start_installed
end_session
msiexec /x "$msi" || fail "msiexec /x after the program closed ended with $?"
check_removed "$version once the program had closed"

echo "== Installing on a Windows older than 7"
# Wine reports the Windows version it is told; Windows Installer takes VersionNT from it.
wine reg add 'HKCU\Software\Wine' /v Version /d winxp64 /f >/dev/null
! msiexec /i "$msi" 2>/dev/null || fail "the package installed on Windows XP"
wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null
check_removed "the refused installation"

echo "test-msi: passed in $(($(date +%s) - started)) s"
