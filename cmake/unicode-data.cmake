# The Unicode character data that the field rule needs, kept in window/unicode (Unicode 15.1.0,
# the same for every build host and target): the grapheme cluster break property with
# Extended_Pictographic, and the Indic conjunct break property, as table rows for
# window/grapheme_clusters.cpp, and Unicode's own grapheme break test cases for
# tests/grapheme_clusters_test.cpp.
get_filename_component(unicode_data ${CMAKE_CURRENT_LIST_DIR}/../window/unicode ABSOLUTE)
foreach(name GraphemeBreakProperty emoji-data DerivedCoreProperties GraphemeBreakTest)
    set(unicode_${name} ${unicode_data}/${name}.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${unicode_${name}})
endforeach()

# Rows "FIRST|LAST|Value" of the lines that match `line_pattern`, whose first group is the value,
# the code points as six hex digits so that they sort as text.
function(read_ranges file line_pattern out)
    file(STRINGS ${file} lines REGEX "^[0-9A-F][0-9A-F.]* *; ${line_pattern}")
    set(rows)
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^([0-9A-F]+)(\\.\\.([0-9A-F]+))? *; ${line_pattern}" matched "${line}")
        set(first "${CMAKE_MATCH_1}")
        set(last "${CMAKE_MATCH_3}")
        if(last STREQUAL "")
            set(last ${first})
        endif()
        string(REPLACE "_" "" value ${CMAKE_MATCH_4})
        foreach(point first last)
            string(LENGTH ${${point}} digits)
            math(EXPR missing "6 - ${digits}")
            string(REPEAT "0" ${missing} padding)
            set(${point} ${padding}${${point}})
        endforeach()
        list(APPEND rows "${first}|${last}|${value}")
    endforeach()
    set(${out} ${rows} PARENT_SCOPE)
endfunction()

# The rows sorted, neighbouring ranges of one value joined, as C++ initialisers
# {first, last, enumeration::Value}.
function(table_of rows enumeration out)
    list(SORT rows)
    set(table "")
    set(open_first "")
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" fields ${row})
        list(GET fields 0 first)
        list(GET fields 1 last)
        list(GET fields 2 value)
        math(EXPR first_value "0x${first}")
        if(NOT open_first STREQUAL "" AND value STREQUAL open_value)
            math(EXPR follows "0x${open_last} + 1")
            if(follows EQUAL first_value)
                set(open_last ${last})
                continue()
            endif()
        endif()
        if(NOT open_first STREQUAL "")
            string(APPEND table "    {0x${open_first}, 0x${open_last}, ${enumeration}::${open_value}},\n")
        endif()
        set(open_first ${first})
        set(open_last ${last})
        set(open_value ${value})
    endforeach()
    string(APPEND table "    {0x${open_first}, 0x${open_last}, ${enumeration}::${open_value}},\n")
    set(${out} "${table}" PARENT_SCOPE)
endfunction()

read_ranges(${unicode_GraphemeBreakProperty} "([A-Za-z_]+)" break_rows)
read_ranges(${unicode_emoji-data} "(Extended_Pictographic)" pictographic_rows)
table_of("${break_rows};${pictographic_rows}" Break table)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/grapheme_break_table.inc
    CONTENT "${table}" @ONLY)

read_ranges(${unicode_DerivedCoreProperties} "InCB; ([A-Za-z_]+)" conjunct_rows)
table_of("${conjunct_rows}" Conjunct table)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/conjunct_break_table.inc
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
