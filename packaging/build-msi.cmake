# Run by CPack's External generator (see packaging/msi.cmake) on the staged install tree:
# builds Torvane-<version>-x64.msi, or Torvane-<version>-x86.msi from a 32-bit tree, with wixl
# from resources/torvane.wxs.in.
#
# The same commit gives the same bytes in any folder at any time. Left alone, wixl 0.101 stamps
# a random package code and the current time into the summary information and the files'
# times, as stat() reports them, into the cabinet; it converts the tables' strings to the code
# page of the build machine's locale (Western under C.UTF-8, which drops Cyrillic) and marks
# the tables as neutral; it ignores the package's languages and gives the program no version.
# So the times come from SOURCE_DATE_EPOCH (default: the last commit's time) and are written
# into the cabinet's file entries after wixl, the product and package codes come from what the
# package holds, the strings are converted to Windows-1251, and msibuild then marks the tables
# as 1251, gives Torvane.exe its version, lets the upgrade find the same version (attributes
# migrate features, 1, and maximum version included, 512) and writes the summary's codes,
# languages and times.
#
# A package that holds anything else has another product code, so Windows Installer never takes
# it for one already installed: installed over another build of the same version, it replaces
# it, as the x64 and the x86 package replace each other (same UpgradeCode, same-version
# upgrades allowed).

# Never change it: Windows Installer recognises every version and build of Torvane, 64- and
# 32-bit, by it.
set(upgrade_code D42C2022-32D6-4AE4-9C10-8E34D697855C)

find_program(WIXL wixl)
find_program(MSIBUILD msibuild)
find_program(MSIINFO msiinfo)
if(NOT WIXL OR NOT MSIBUILD OR NOT MSIINFO)
    message(FATAL_ERROR "The MSI needs wixl and msibuild (Debian packages wixl and msitools)")
endif()

set(version "${CPACK_PACKAGE_VERSION}")
set(arch "${CPACK_TORVANE_MSI_ARCH}")
# The 32-bit package installs into the 32-bit Program Files and registry view of a 64-bit
# Windows, so its components are others than the 64-bit package's, with GUIDs of their own.
if(arch STREQUAL "x64")
    set(PROGRAM_FILES ProgramFiles64Folder)
    set(WIN64 yes)
    set(template x64)
    set(PROGRAM_GUID 594616A7-E3D1-48F2-A1B8-214C2422CD56)
    set(LICENCE_GUID 7FC9BB30-6937-4B20-BF27-7B54D6277A99)
    set(APPS_ENTRY_GUID 318FA307-BF62-4623-9CFB-3D8D5B679AC7)
    set(DISPLAY_NAME "Torvane (64-битова версия)")
elseif(arch STREQUAL "x86")
    set(PROGRAM_FILES ProgramFilesFolder)
    set(WIN64 no)
    set(template Intel)
    foreach(component PROGRAM LICENCE APPS_ENTRY)
        string(UUID ${component}_GUID NAMESPACE ${upgrade_code} NAME "Component ${component} x86"
            TYPE SHA1 UPPER)
    endforeach()
    set(DISPLAY_NAME "Torvane (32-битова версия)")
else()
    message(FATAL_ERROR "The MSI is built for x64 or x86, not for \"${arch}\"")
endif()
if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "The MSI needs a version of the form 1.00, not \"${version}\"")
endif()
# Windows Installer compares major.minor.build numerically: 1.00 is 1.0.0, 1.01 is 1.1.0.
math(EXPR major "${CMAKE_MATCH_1}")
math(EXPR minor "${CMAKE_MATCH_2}")
set(product_version "${major}.${minor}.0")
# Torvane.exe's FILEVERSION, as the File table writes a version.
set(file_version "${major}.${minor}.0.0")

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
    execute_process(COMMAND git -C "${CPACK_TORVANE_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT epoch MATCHES "^[0-9]+$")
        # A source tree without its history: the time of its CMakeLists.txt.
        file(TIMESTAMP "${CPACK_TORVANE_SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
    endif()
endif()
# string(TIMESTAMP) reads the time from SOURCE_DATE_EPOCH when it is set.
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
string(TIMESTAMP summary_time "%Y/%m/%d %H:%M:%S" UTC)
# The cabinet's file times: MS-DOS date and time, in steps of two seconds.
foreach(part Y m d H M S)
    string(TIMESTAMP ${part} "%${part}" UTC)
    math(EXPR ${part} "${${part}}") # without leading zeros
endforeach()
math(EXPR dos_date "((${Y} - 1980) << 9) | (${m} << 5) | ${d}")
math(EXPR dos_time "(${H} << 11) | (${M} << 5) | (${S} / 2)")

set(work "${CPACK_TOPLEVEL_DIRECTORY}/msi")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(exe "${work}/Torvane.exe")
set(licence "${work}/LICENSE.txt")
set(icon "${work}/torvane.ico")
# The program and the licence as the zip holds them.
file(COPY_FILE "${CPACK_TEMPORARY_DIRECTORY}/Torvane.exe" "${exe}")
file(COPY_FILE "${CPACK_TEMPORARY_DIRECTORY}/LICENSE.txt" "${licence}")
file(COPY_FILE "${CPACK_TORVANE_SOURCE_DIR}/resources/torvane.ico" "${icon}")
file(SIZE "${exe}" exe_size)
file(SIZE "${licence}" licence_size)
math(EXPR ESTIMATED_SIZE_KB "(${exe_size} + ${licence_size} + 1023) / 1024")
set(UPGRADE_CODE ${upgrade_code})
set(PRODUCT_VERSION ${product_version})
set(VERSION ${version})
set(PUBLISHER "${CPACK_TORVANE_PUBLISHER}")
set(PUBLISHER_URL "${CPACK_TORVANE_PUBLISHER_URL}")
set(CAPTION "${CPACK_TORVANE_CAPTION}")
# wixl 0.101 finds files only relative to the folder it runs in.
set(EXE Torvane.exe)
set(LICENCE LICENSE.txt)
set(ICON torvane.ico)
set(wxs "${work}/torvane.wxs")

# What the package holds, read with every value in the package but its product code: any
# change to it gives the package a new product code, and so a new package code.
function(digest_of_contents output)
    set(contents "")
    foreach(input IN ITEMS "${wxs}" "${exe}" "${licence}" "${icon}")
        file(SHA256 "${input}" digest)
        string(APPEND contents "${digest} ")
    endforeach()
    set(${output} "${contents}" PARENT_SCOPE)
endfunction()
set(PRODUCT_CODE "")
configure_file("${CPACK_TORVANE_SOURCE_DIR}/resources/torvane.wxs.in" "${wxs}" @ONLY)
digest_of_contents(contents)
string(UUID PRODUCT_CODE NAMESPACE ${upgrade_code} NAME "ProductCode ${contents}" TYPE SHA1 UPPER)
configure_file("${CPACK_TORVANE_SOURCE_DIR}/resources/torvane.wxs.in" "${wxs}" @ONLY)
digest_of_contents(contents)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "PackageCode ${contents}" TYPE SHA1 UPPER)

set(msi "${work}/Torvane-${version}-${arch}.msi")
# The cabinet's file times are local times; libgsf picks the strings' code page from
# WINDOWS_LANGUAGE.
set(environment TZ=UTC WINDOWS_LANGUAGE=bg)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
    "${WIXL}" --arch ${arch} --output "${msi}" "${wxs}"
    WORKING_DIRECTORY "${work}"
    COMMAND_ERROR_IS_FATAL ANY)

# The files' times in the cabinet itself, whatever stat() told wixl (libfaketime, for one, shifts
# what it reports). Each file's entry (CFFILE) holds its date and time 10 bytes in; the header
# gives where the entries start (16 bytes in) and how many there are (28 bytes in). Neither the
# header nor the entries are under a checksum.
set(cabinet "${work}/torvane.cab")
execute_process(COMMAND "${MSIINFO}" extract "${msi}" torvane.cab
    OUTPUT_FILE "${cabinet}" COMMAND_ERROR_IS_FATAL ANY)
function(read_number file offset bytes output)
    file(READ "${file}" hex OFFSET ${offset} LIMIT ${bytes} HEX)
    set(number 0)
    foreach(byte RANGE ${bytes})
        if(byte LESS bytes)
            math(EXPR at "2 * (${bytes} - 1 - ${byte})")
            string(SUBSTRING "${hex}" ${at} 2 digits)
            math(EXPR number "(${number} << 8) | 0x${digits}")
        endif()
    endforeach()
    set(${output} ${number} PARENT_SCOPE)
endfunction()
function(write_word file offset value)
    math(EXPR low "${value} & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR high "(${value} >> 8) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
    string(REPLACE "0x" "\\x" low "${low}")
    string(REPLACE "0x" "\\x" high "${high}")
    execute_process(COMMAND printf "${low}${high}"
        COMMAND dd "of=${file}" bs=1 seek=${offset} conv=notrunc status=none
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()
file(READ "${cabinet}" signature LIMIT 4 HEX)
read_number("${cabinet}" 30 2 flags)
if(NOT signature STREQUAL "4d534346" OR flags GREATER 3) # MSCF, no reserved fields
    message(FATAL_ERROR "wixl's cabinet is not one whose file entries this script can read")
endif()
read_number("${cabinet}" 16 4 entry)
read_number("${cabinet}" 28 2 file_count)
foreach(ignored RANGE 1 ${file_count})
    math(EXPR date_at "${entry} + 10")
    math(EXPR time_at "${entry} + 12")
    write_word("${cabinet}" ${date_at} ${dos_date})
    write_word("${cabinet}" ${time_at} ${dos_time})
    # The name follows the 16 bytes of sizes, folder, time and attributes, up to its NUL.
    math(EXPR name "${entry} + 16")
    file(READ "${cabinet}" name_hex OFFSET ${name} LIMIT 256 HEX)
    string(LENGTH "${name_hex}" hex_length)
    set(name_length -1)
    math(EXPR last "${hex_length} / 2 - 1")
    foreach(byte RANGE ${last})
        math(EXPR at "2 * ${byte}")
        string(SUBSTRING "${name_hex}" ${at} 2 digits)
        if(digits STREQUAL "00")
            set(name_length ${byte})
            break()
        endif()
    endforeach()
    if(name_length LESS 1)
        message(FATAL_ERROR "A file name in wixl's cabinet has no end")
    endif()
    math(EXPR entry "${name} + ${name_length} + 1")
endforeach()

file(WRITE "${work}/_ForceCodepage.idt" "\r\n\r\n1251\t_ForceCodepage\r\n")
file(WRITE "${work}/_SummaryInformation.idt"
    "PropertyId\tValue\r\ni2\tl255\r\n_SummaryInformation\tPropertyId\r\n"
    "7\t${template};1026\r\n"
    "9\t{${package_code}}\r\n"
    "12\t${summary_time}\r\n"
    "13\t${summary_time}\r\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
    "${MSIBUILD}" "${msi}" -i _ForceCodepage.idt _SummaryInformation.idt
        -q "UPDATE `File` SET `Version` = '${file_version}', `Language` = '1026' WHERE `File` = 'TorvaneExe'"
        # Attributes are part of the row's key: the row is written anew.
        -q "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
        -q "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${upgrade_code}}', '${product_version}', 513, 'WIX_UPGRADE_DETECTED')"
        -a torvane.cab "${cabinet}"
    WORKING_DIRECTORY "${work}"
    COMMAND_ERROR_IS_FATAL ANY)

set(CPACK_EXTERNAL_BUILT_PACKAGES "${msi}")
