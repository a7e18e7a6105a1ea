# The Windows programs' tests under Wine, started and stopped by ctest as fixtures, so that each
# Windows preset runs by itself: for each DPI, an Xvfb and a Wine session on it (fixture
# wine_DPIdpi), in a prefix copied from the machine's cache into a temporary folder.
# A test sources the fixture's environment file; without it, it fails rather than skips.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL x86_64)
    set(wine_arch win64)
else()
    set(wine_arch win32)
endif()
# The window tests mostly wait, for Wine and the X server, rather than compute: at 96 DPI they
# run in two sessions side by side, each test in whichever is free (ctest's resources; the
# Windows test presets name the file that lists them and run that many tests at once).
set(wine_sessions_at_96dpi 1 2)
set(wine_resources "")
foreach(dpi 96 144 192)
    set(labels windows)
    set(sessions 1)
    if(dpi EQUAL 96)
        set(sessions ${wine_sessions_at_96dpi})
    else()
        set(labels "windows;dpi")
    endif()
    set(ids "")
    foreach(id ${sessions})
        set(session ${CMAKE_CURRENT_BINARY_DIR}/wine-session-${dpi}dpi-${id})
        set(test wine_session_${dpi}dpi_${id})
        add_test(NAME ${test}_start COMMAND ${PROJECT_SOURCE_DIR}/scripts/display-fixture.sh
            start windows ${session} ${wine_arch} ${dpi})
        add_test(NAME ${test}_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/display-fixture.sh
            stop ${session})
        # Making the machine's cached prefix the first time takes a minute or two.
        set_tests_properties(${test}_start PROPERTIES LABELS "${labels}"
            FIXTURES_SETUP wine_${dpi}dpi TIMEOUT 600)
        set_tests_properties(${test}_stop PROPERTIES LABELS "${labels}"
            FIXTURES_CLEANUP wine_${dpi}dpi)
        list(APPEND ids "{\"id\": \"${id}\", \"slots\": 1}")
    endforeach()
    list(JOIN ids ", " ids)
    list(APPEND wine_resources "\"wine_${dpi}dpi\": [${ids}]")
endforeach()
list(JOIN wine_resources ", " wine_resources)
file(WRITE ${PROJECT_BINARY_DIR}/wine-sessions.json
    "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{${wine_resources}}]}\n")

# add_wine_test(NAME DPI FOLDER WORDS...): the test NAME, which runs WORDS (one shell line) in
# FOLDER in a Wine session of DPI that no other test uses meanwhile, as the windows tests (label
# windows, or dpi too when DPI is not 96). Wine runs the programs: WORDS name it where they start
# one. Run without the list of sessions, ctest gives none, and the test takes the first.
function(add_wine_test name dpi folder)
    list(JOIN ARGN " " command)
    set(group CTEST_RESOURCE_GROUP_0_WINE_${dpi}DPI) # id:ID,slots:1
    set(session "s=\${${group}:-id:1,} && s=\${s#id:} && s=\${s%%,*}")
    set(session "${session} && set -a && . ${PROJECT_BINARY_DIR}/tests/wine-session-${dpi}dpi-\$s/environment")
    add_test(NAME ${name}
        COMMAND sh -c "${session} && set +a && ${command}"
        WORKING_DIRECTORY ${folder})
    set(labels windows)
    if(NOT dpi EQUAL 96)
        set(labels "windows;dpi")
    endif()
    # A window that hangs fails instead of holding up the run.
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" FIXTURES_REQUIRED wine_${dpi}dpi
        RESOURCE_GROUPS wine_${dpi}dpi:1 TIMEOUT 300)
endfunction()

# add_wine_test_suites(TARGET FOLDER [SUITE=SHARDS...]): the googletest program TARGET in one Wine
# process for each of its suites (TARGET.SUITE, --gtest_filter=SUITE.*), so that a failure names
# its suite, with googletest's XML report of each under gtest-reports/ in the build tree, naming
# the test. A suite given SHARDS runs as that many parts side by side (TARGET.SUITE.1ofSHARDS...,
# googletest's sharding). The suites are read from the program's sources, which configure again
# when they change: a TEST or TEST_F begins a line, and a parametrised suite is named where it
# is instantiated (PREFIX/SUITE). One more test runs every test outside these suites, and fails
# if there is any.
function(add_wine_test_suites target folder)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(suites "")
    foreach(source ${sources})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|INSTANTIATE_TEST_SUITE_P)\\(")
        foreach(line ${lines})
            if(line MATCHES "^TEST(_F)?\\(([A-Za-z0-9_]+),")
                list(APPEND suites ${CMAKE_MATCH_2})
            elseif(line MATCHES "^INSTANTIATE_TEST_SUITE_P\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)")
                list(APPEND suites ${CMAKE_MATCH_1}/${CMAKE_MATCH_2})
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    if(NOT suites)
        message(FATAL_ERROR "${target} has no test suite in its sources")
    endif()
    # Relative to FOLDER: Wine takes a path that starts with / as one on the current drive.
    set(reports ${PROJECT_BINARY_DIR}/gtest-reports/${target})
    cmake_path(RELATIVE_PATH reports BASE_DIRECTORY ${folder})
    foreach(suite ${suites})
        set(shards 1)
        foreach(sharded ${ARGN})
            if(sharded MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
                set(shards ${CMAKE_MATCH_2})
            endif()
        endforeach()
        foreach(shard RANGE 1 ${shards})
            string(REPLACE "/" "-" report ${suite})
            set(name ${target}.${suite})
            set(environment "")
            if(shards GREATER 1)
                string(APPEND name .${shard}of${shards})
                string(APPEND report .${shard}of${shards})
                math(EXPR index "${shard} - 1")
                set(environment "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
            endif()
            add_wine_test(${name} 96 ${folder} exec ${CMAKE_CROSSCOMPILING_EMULATOR}
                $<TARGET_FILE:${target}> "--gtest_filter=${suite}.*"
                "--gtest_output=xml:${reports}/${report}.xml")
            # A suite whose name is misread runs no test, which googletest counts as a pass.
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}"
                FAIL_REGULAR_EXPRESSION "Running 0 tests from 0 test suites")
        endforeach()
    endforeach()
    list(TRANSFORM suites APPEND ".*")
    list(JOIN suites ":" listed)
    add_wine_test(${target}.EveryTestIsInAListedSuite 96 ${folder} exec
        ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}> "--gtest_filter=-${listed}")
    set_tests_properties(${target}.EveryTestIsInAListedSuite PROPERTIES
        PASS_REGULAR_EXPRESSION "Running 0 tests from 0 test suites")
endfunction()
