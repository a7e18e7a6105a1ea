# Where `cmake --install` puts Torvane. On Linux that is the tree that scripts/release.sh wraps
# into a Debian package, which a desktop lists in its menu and a software centre can show; for
# Windows it is the zip that CPack builds, which needs no installer (the exe, a Bulgarian read-me
# and the licence at its top level).
include(GNUInstallDirs)
include(${PROJECT_SOURCE_DIR}/cmake/changelog.cmake)

# The publisher's address also names the maintainer, who needs a host name rather than a link.
string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://([^/:]+).*$" "\\1" torvane_publisher_host
    "${TORVANE_PUBLISHER_URL}")
set(torvane_app_id ${TORVANE_APP_ID})
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(resources_dir ${PROJECT_SOURCE_DIR}/resources)
set(generated_dir ${PROJECT_BINARY_DIR}/generated)

# The holder and the text of the licence, read from LICENSE by the top CMakeLists.txt.
set(torvane_copyright "${TORVANE_COPYRIGHT}")
set(torvane_maintainer "${torvane_copyright_holder} <packages@${torvane_publisher_host}>")
torvane_read_changelog(${PROJECT_VERSION})

set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${TORVANE_PUBLISHER_URL}")
set(CPACK_PACKAGE_CONTACT "${torvane_maintainer}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TORVANE_PUBLISHER_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

# Without its program (a tree built without the front end) a tree installs nothing.
if(WIN32 AND TARGET Torvane)
    install(TARGETS Torvane RUNTIME DESTINATION .)
    # The zips are named as Windows names the two kinds of Windows (win32, win64), the MSIs as
    # Windows Installer names their processors (x86, x64).
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(torvane_windows_bits 32)
        set(CPACK_TORVANE_MSI_ARCH x86)
        set(torvane_windows_note "Работи на 32-битов и на 64-битов Windows.")
    else()
        set(torvane_windows_bits 64)
        set(CPACK_TORVANE_MSI_ARCH x64)
        set(torvane_windows_note
            "За 64-битов Windows; за 32-битов има Torvane-${PROJECT_VERSION}-win32.zip.")
    endif()
    # Notepad shows Cyrillic and line breaks right only with the BOM and CRLF line ends.
    configure_file(${resources_dir}/readme-bg.txt.in ${generated_dir}/readme-bg.txt
        @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${generated_dir}/LICENSE.txt
        @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${generated_dir}/readme-bg.txt ${generated_dir}/LICENSE.txt DESTINATION .)

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "Torvane-${PROJECT_VERSION}-win${torvane_windows_bits}")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    include(${packaging_dir}/msi.cmake)
    include(CPack)
elseif(NOT WIN32 AND TARGET torvane)
    # Qt's project setup asks for $ORIGIN/../lib; the installed program links only system
    # libraries and needs no search path of its own.
    set_property(TARGET torvane PROPERTY INSTALL_RPATH "")
    install(TARGETS torvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${resources_dir}/${torvane_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size IN LISTS TORVANE_THEME_ICON_SIZES)
        install(FILES ${resources_dir}/icons/torvane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${torvane_app_id}.png)
    endforeach()
    install(FILES ${resources_dir}/torvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${torvane_app_id}.svg)
    configure_file(${resources_dir}/${torvane_app_id}.metainfo.xml.in
        ${generated_dir}/${torvane_app_id}.metainfo.xml @ONLY)
    install(FILES ${generated_dir}/${torvane_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    foreach(page man1/torvane.1 bg/man1/torvane.1)
        configure_file(${PROJECT_SOURCE_DIR}/man/${page}.in ${generated_dir}/man/${page} @ONLY)
        get_filename_component(page_dir ${page} DIRECTORY)
        install(FILES ${generated_dir}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/${page_dir})
    endforeach()

    # A DEP-5 licence paragraph: the terms indented by one blank, an empty line as " .".
    function(licence_paragraph terms out)
        string(STRIP "${terms}" terms)
        string(REPLACE "\n\n" "\n.\n" paragraph "${terms}")
        string(REPLACE "\n" "\n " paragraph " ${paragraph}")
        set(${out} "${paragraph}" PARENT_SCOPE)
    endfunction()
    licence_paragraph("${licence_terms}" torvane_licence_paragraph)
    # The grapheme table is made from Unicode's data files, whose licence asks for its notice
    # with every copy: the notice from its copyright line on.
    file(READ ${PROJECT_SOURCE_DIR}/window/unicode/LICENSE unicode_licence)
    string(REGEX REPLACE "^.*\n(Copyright [^\n]*)\n" "\\1\n" unicode_licence "${unicode_licence}")
    string(REGEX REPLACE "\n*SPDX-License-Identifier:[^\n]*\n*$" "" unicode_licence "${unicode_licence}")
    licence_paragraph("${unicode_licence}" unicode_licence_paragraph)
    configure_file(${packaging_dir}/copyright.in ${generated_dir}/copyright @ONLY)
    install(FILES ${generated_dir}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/torvane)

    # What scripts/release.sh hands to dpkg-gencontrol, beside the installed tree.
    configure_file(${packaging_dir}/deb-control.in ${generated_dir}/debian/control @ONLY)
    configure_file(${packaging_dir}/deb-changelog.in ${generated_dir}/debian/changelog @ONLY)
endif()
