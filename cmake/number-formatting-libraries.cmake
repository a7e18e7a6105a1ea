# fast_float and fmt, both used header-only by the conversions. A cross build (mingw-w64,
# emscripten) takes the build machine's headers of these two libraries alone: the machine's
# /usr/include as a whole would shadow the target's own C library headers.
if(CMAKE_CROSSCOMPILING)
    set(host_headers ${PROJECT_BINARY_DIR}/host-headers)
    file(MAKE_DIRECTORY ${host_headers})
    foreach(header fast_float/fast_float.h fmt/format.h)
        get_filename_component(library ${header} DIRECTORY)
        find_path(${library}_include_dir ${header}
            PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
        file(CREATE_LINK ${${library}_include_dir}/${library} ${host_headers}/${library} SYMBOLIC)
    endforeach()
    add_library(FastFloat::fast_float INTERFACE IMPORTED)
    add_library(fmt::fmt-header-only INTERFACE IMPORTED)
    set_target_properties(FastFloat::fast_float fmt::fmt-header-only PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${host_headers})
    set_target_properties(fmt::fmt-header-only PROPERTIES
        INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
else()
    find_package(FastFloat REQUIRED)
    find_package(fmt REQUIRED)
endif()
