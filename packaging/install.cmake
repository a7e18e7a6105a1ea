# Where `cmake --install` puts Torvane and how CPack wraps it: on Linux a Debian package
# that a desktop lists in its menu and a software centre can show, for Windows a zip that
# needs no installer (the exe and a Bulgarian read-me at its top level).
include(GNUInstallDirs)

# The publisher's address also names the maintainer and the developer, who need a host name
# rather than a link.
string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://([^/:]+).*$" "\\1" torvane_publisher_host
    "${TORVANE_PUBLISHER_URL}")
set(torvane_app_id ${TORVANE_APP_ID})
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(resources_dir ${PROJECT_SOURCE_DIR}/resources)
set(generated_dir ${PROJECT_BINARY_DIR}/generated)

set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${TORVANE_PUBLISHER_URL}")
set(CPACK_PACKAGE_CONTACT "Torvane <packages@${torvane_publisher_host}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TORVANE_PUBLISHER_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# The build trees live beside the sources; a source archive must not swallow them.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

# Without its program (a tree built without the front end) a tree installs nothing.
if(WIN32 AND TARGET Torvane)
    install(TARGETS Torvane RUNTIME DESTINATION .)
    # Notepad shows Cyrillic and line breaks right only with the BOM and CRLF line ends.
    configure_file(${resources_dir}/readme-bg.txt.in ${generated_dir}/readme-bg.txt
        @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${generated_dir}/readme-bg.txt DESTINATION .)

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "Torvane-${PROJECT_VERSION}-win64")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    include(${packaging_dir}/msi.cmake)
elseif(NOT WIN32 AND TARGET torvane)
    # Qt's project setup asks for $ORIGIN/../lib; the installed program links only system
    # libraries and needs no search path of its own.
    set_property(TARGET torvane PROPERTY INSTALL_RPATH "")
    install(TARGETS torvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${resources_dir}/${torvane_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${resources_dir}/torvane.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME ${torvane_app_id}.png)
    install(FILES ${resources_dir}/torvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${torvane_app_id}.svg)
    configure_file(${resources_dir}/${torvane_app_id}.metainfo.xml.in
        ${generated_dir}/${torvane_app_id}.metainfo.xml @ONLY)
    install(FILES ${generated_dir}/${torvane_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    configure_file(${packaging_dir}/copyright.in ${generated_dir}/copyright @ONLY)
    install(FILES ${generated_dir}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/torvane)

    set(CPACK_GENERATOR DEB)
    set(CPACK_STRIP_FILES ON)
    set(CPACK_DEBIAN_PACKAGE_NAME torvane)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION education)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TORVANE_PUBLISHER_URL}")
    # The Qt libraries come from what the binary links; fontconfig maps the layout's
    # Times New Roman onto Liberation Serif, which nothing links.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # Below the summary line, which CPack takes from CPACK_PACKAGE_DESCRIPTION_SUMMARY.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Torvane is a small desktop program for informatics classes, in Bulgarian.
The user types a start and an end number; the program lists every number
N = (i+1)*i + i in that range as divisor, quotient and remainder, with their
count, beside the task statement it answers.")
endif()

include(CPack)
