# Run by CPack's External generator (see packaging/msi.cmake) on the staged install tree:
# builds Torvane-<version>-x64.msi, or Torvane-<version>-x86.msi from a 32-bit tree, with wixl
# from resources/torvane.wxs.in.
#
# The same commit gives the same bytes in any folder at any time. Left alone, wixl 0.101 stamps
# a random package code and the current time into the summary information and the files'
# times into the cabinet; it converts the tables' strings to the code page of the build
# machine's locale (Western under C.UTF-8, which drops Cyrillic) and marks the tables as
# neutral; and it ignores the package's languages. So the times come from SOURCE_DATE_EPOCH
# (default: the last commit's time), the product code from the version, the package code from
# what the package holds, the strings are converted to Windows-1251, and msibuild then marks
# the tables as 1251 and writes the summary's codes, languages and times.

# Never change it: Windows Installer recognises every version of Torvane by it.
set(upgrade_code D42C2022-32D6-4AE4-9C10-8E34D697855C)

find_program(WIXL wixl)
find_program(MSIBUILD msibuild)
if(NOT WIXL OR NOT MSIBUILD)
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
    set(product_name "ProductCode ${version}")
elseif(arch STREQUAL "x86")
    set(PROGRAM_FILES ProgramFilesFolder)
    set(WIN64 no)
    set(template Intel)
    foreach(component PROGRAM LICENCE APPS_ENTRY)
        string(UUID ${component}_GUID NAMESPACE ${upgrade_code} NAME "Component ${component} x86"
            TYPE SHA1 UPPER)
    endforeach()
    set(product_name "ProductCode ${version} x86")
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
# The cabinet keeps each file's modification time.
execute_process(COMMAND touch --date=@${epoch} "${exe}" "${licence}" "${icon}"
    COMMAND_ERROR_IS_FATAL ANY)

file(SIZE "${exe}" exe_size)
file(SIZE "${licence}" licence_size)
math(EXPR ESTIMATED_SIZE_KB "(${exe_size} + ${licence_size} + 1023) / 1024")
string(UUID PRODUCT_CODE NAMESPACE ${upgrade_code} NAME "${product_name}" TYPE SHA1 UPPER)
set(UPGRADE_CODE ${upgrade_code})
set(PRODUCT_VERSION ${product_version})
set(VERSION ${version})
set(PUBLISHER_URL "${CPACK_TORVANE_PUBLISHER_URL}")
set(CAPTION "${CPACK_TORVANE_CAPTION}")
# wixl 0.101 finds files only relative to the folder it runs in.
set(EXE Torvane.exe)
set(LICENCE LICENSE.txt)
set(ICON torvane.ico)
set(wxs "${work}/torvane.wxs")
configure_file("${CPACK_TORVANE_SOURCE_DIR}/resources/torvane.wxs.in" "${wxs}" @ONLY)

# Any change to what the package holds gives it a new package code.
set(contents "")
foreach(input IN ITEMS "${wxs}" "${exe}" "${licence}" "${icon}")
    file(SHA256 "${input}" digest)
    string(APPEND contents "${digest} ")
endforeach()
string(UUID package_code NAMESPACE ${upgrade_code} NAME "PackageCode ${contents}" TYPE SHA1 UPPER)

set(msi "${work}/Torvane-${version}-${arch}.msi")
# The cabinet's file times are local times; libgsf picks the strings' code page from
# WINDOWS_LANGUAGE.
set(environment TZ=UTC WINDOWS_LANGUAGE=bg)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
    "${WIXL}" --arch ${arch} --output "${msi}" "${wxs}"
    WORKING_DIRECTORY "${work}"
    COMMAND_ERROR_IS_FATAL ANY)

file(WRITE "${work}/_ForceCodepage.idt" "\r\n\r\n1251\t_ForceCodepage\r\n")
file(WRITE "${work}/_SummaryInformation.idt"
    "PropertyId\tValue\r\ni2\tl255\r\n_SummaryInformation\tPropertyId\r\n"
    "7\t${template};1026\r\n"
    "9\t{${package_code}}\r\n"
    "12\t${summary_time}\r\n"
    "13\t${summary_time}\r\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
    "${MSIBUILD}" "${msi}" -i _ForceCodepage.idt _SummaryInformation.idt
    WORKING_DIRECTORY "${work}"
    COMMAND_ERROR_IS_FATAL ANY)

set(CPACK_EXTERNAL_BUILT_PACKAGES "${msi}")
