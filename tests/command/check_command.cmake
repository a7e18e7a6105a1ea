# Runs one command and checks its exit status and what it wrote, as a shell user sees them.
#   cmake -DCOMMAND=program|argument|... -DSTATUS=n -DSTDOUT=regex -DSTDERR=regex
#         [-DNOT_STDERR=regex] -P check_command.cmake
# An empty STDOUT or STDERR means the stream must stay empty.
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
set(failures "")
if(NOT status STREQUAL STATUS)
    string(APPEND failures "exit status ${status}, expected ${STATUS}\n")
endif()
foreach(stream out err)
    string(TOUPPER "STD${stream}" expected_name)
    set(expected "${${expected_name}}")
    if(expected STREQUAL "" AND NOT ${stream} STREQUAL "")
        string(APPEND failures "${expected_name} should be empty\n")
    elseif(NOT ${stream} MATCHES "${expected}")
        string(APPEND failures "${expected_name} does not match \"${expected}\"\n")
    endif()
endforeach()
if(DEFINED NOT_STDERR AND err MATCHES "${NOT_STDERR}")
    string(APPEND failures "STDERR matches \"${NOT_STDERR}\"\n")
endif()
if(failures)
    message(FATAL_ERROR "${COMMAND}:\n${failures}--- stdout:\n${out}--- stderr:\n${err}")
endif()
