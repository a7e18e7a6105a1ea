# The Unicode character data that the field rule needs, from Debian's unicode-data (plain text,
# the same for every target): the grapheme cluster break property with Extended_Pictographic as
# table rows for window/grapheme_clusters.cpp, and Unicode's own grapheme break test cases for
# tests/grapheme_clusters_test.cpp.
foreach(data auxiliary/GraphemeBreakProperty.txt emoji/emoji-data.txt
        auxiliary/GraphemeBreakTest.txt)
    get_filename_component(name ${data} NAME_WE)
    find_file(unicode_${name} ${data} PATHS /usr/share/unicode
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${unicode_${name}})
endforeach()

# Rows "FIRST|LAST|Property", the code points as six hex digits so that they sort as text.
function(read_ranges file line_pattern out)
    file(STRINGS ${file} lines REGEX "${line_pattern}")
    set(rows)
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^([0-9A-F]+)(\\.\\.([0-9A-F]+))? *; ([A-Za-z_]+)" matched "${line}")
        set(first "${CMAKE_MATCH_1}")
        set(last "${CMAKE_MATCH_3}")
        if(last STREQUAL "")
            set(last ${first})
        endif()
        string(REPLACE "_" "" property ${CMAKE_MATCH_4})
        foreach(point first last)
            string(LENGTH ${${point}} digits)
            math(EXPR missing "6 - ${digits}")
            string(REPEAT "0" ${missing} padding)
            set(${point} ${padding}${${point}})
        endforeach()
        list(APPEND rows "${first}|${last}|${property}")
    endforeach()
    set(${out} ${rows} PARENT_SCOPE)
endfunction()

read_ranges(${unicode_GraphemeBreakProperty} "^[0-9A-F]" break_rows)
read_ranges(${unicode_emoji-data} "^[0-9A-F][0-9A-F.]* *; Extended_Pictographic" pictographic_rows)
set(rows ${break_rows} ${pictographic_rows})
list(SORT rows)

# Neighbouring ranges of one property become one row.
set(table "")
set(open_first "")
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields ${row})
    list(GET fields 0 first)
    list(GET fields 1 last)
    list(GET fields 2 property)
    math(EXPR first_value "0x${first}")
    if(NOT open_first STREQUAL "" AND property STREQUAL open_property)
        math(EXPR follows "0x${open_last} + 1")
        if(follows EQUAL first_value)
            set(open_last ${last})
            continue()
        endif()
    endif()
    if(NOT open_first STREQUAL "")
        string(APPEND table "    {0x${open_first}, 0x${open_last}, Break::${open_property}},\n")
    endif()
    set(open_first ${first})
    set(open_last ${last})
    set(open_property ${property})
endforeach()
string(APPEND table "    {0x${open_first}, 0x${open_last}, Break::${open_property}},\n")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/grapheme_break_table.inc
    CONTENT "${table}" @ONLY)

# Each case as Unicode writes it: code points in hex, ÷ where a cluster ends, × where not.
file(STRINGS ${unicode_GraphemeBreakTest} test_lines REGEX "^÷" ENCODING UTF-8)
set(cases "")
foreach(line IN LISTS test_lines)
    string(REGEX REPLACE "[ \t]*#.*" "" line "${line}")
    string(APPEND cases "    \"${line}\",\n")
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/grapheme_break_test_cases.inc
    CONTENT "${cases}" @ONLY)
