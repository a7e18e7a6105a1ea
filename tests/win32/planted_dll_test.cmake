# A DLL planted beside the program is never loaded: FOLDER holds Torvane.exe, win32_tests.exe
# and a planted oleacc.dll that leaves a marker file when it is loaded. Wine prefers its own
# builtin DLLs, so the test runs with oleacc=n,b in WINEDLLOVERRIDES, and first checks that
# Wine then loads the planted file for a DLL named without a folder, as Windows would.
#   cmake -DEMULATOR=wine -DFOLDER=... -P planted_dll_test.cmake
cmake_minimum_required(VERSION 3.25)
set(ENV{WINEDLLOVERRIDES} "$ENV{WINEDLLOVERRIDES};oleacc=n,b")
set(marker "${FOLDER}/planted-dll-was-loaded")

file(REMOVE "${marker}")
execute_process(COMMAND ${EMULATOR} "${FOLDER}/load_by_name.exe" oleacc.dll
    WORKING_DIRECTORY "${FOLDER}" COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS "${marker}")
    message(FATAL_ERROR "oleacc.dll loaded by its name alone did not come from ${FOLDER}: "
        "Wine does not search as Windows does, and the test below would show nothing "
        "(WINEDLLOVERRIDES=$ENV{WINEDLLOVERRIDES})")
endif()

file(REMOVE "${marker}")
# The window's names as a screen reader reads them, and what the program imports.
execute_process(COMMAND ${EMULATOR} "${FOLDER}/win32_tests.exe"
    "--gtest_filter=MainWindowTest.ScreenReadersHear*:TorvaneExecutable.Imports*"
    WORKING_DIRECTORY "${FOLDER}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The window's accessible names cannot be read beside a planted oleacc.dll")
endif()
if(EXISTS "${marker}")
    message(FATAL_ERROR "The window loaded the oleacc.dll planted beside it")
endif()
