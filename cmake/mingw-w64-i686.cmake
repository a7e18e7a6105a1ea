# The 32-bit Windows program (x86), which also runs on 64-bit Windows: see mingw-w64.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(mingw_prefix i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
