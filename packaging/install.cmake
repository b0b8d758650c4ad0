# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Installation and packaging of lunar-calendar; included at the end of the top-level CMakeLists.txt.
#
# On Linux `cmake --install` lays the program out the way desktops expect (GNUInstallDirs):
#   bin/lunar-calendar
#   share/applications/<ApplicationId>.desktop
#   share/metainfo/<ApplicationId>.metainfo.xml
#   share/icons/hicolor/<N>x<N>/apps/<ApplicationId>.png    N = 16 32 48 64 128 256
#   share/icons/hicolor/scalable/apps/<ApplicationId>.svg
#   share/man/man1/lunar-calendar.1.gz
#   share/doc/lunar-calendar/copyright, changelog.gz
# and `cpack -G DEB` turns the same layout into a Debian package (see packaging/build-deb.sh).

include(GNUInstallDirs)

set(_lunar_packaging ${CMAKE_CURRENT_LIST_DIR})
set(_lunar_icons ${PROJECT_SOURCE_DIR}/app/icons)
set(_lunar_generated ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS lunar-calendar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # On Windows the program is the single .exe that packaging/windows/build.sh makes.
    return()
endif()

# qt_standard_project_setup() gives executables an $ORIGIN-relative RUNPATH for libraries installed
# beside them; the program installs none and finds Qt where the system keeps it.
set_target_properties(lunar-calendar PROPERTIES INSTALL_RPATH "")

# Stripped as Debian strips its programs (dh_strip): strip alone keeps the compilers' notes in
# .comment, which lintian reports (binary-has-unneeded-section).
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:lunar-calendar>\"
        COMMAND_ERROR_IS_FATAL ANY)
endif()")

# The values the templates below take from the build.
get_target_property(LUNAR_EXECUTABLE lunar-calendar OUTPUT_NAME)
if(NOT LUNAR_EXECUTABLE)
    set(LUNAR_EXECUTABLE lunar-calendar)
endif()
set(LUNAR_DEVELOPERS "The Lunar Calendar developers")
# Maintainer of the Debian package and signer of its changelog; -DLUNAR_MAINTAINER="Name <address>".
if(NOT LUNAR_MAINTAINER)
    set(LUNAR_MAINTAINER "${LUNAR_DEVELOPERS} <lunar-calendar@${SiteAddress}>")
endif()

# Desktop entry and AppStream metadata, both named by the application id.
configure_file(${_lunar_packaging}/lunar-calendar.desktop.in
    ${_lunar_generated}/${ApplicationId}.desktop @ONLY)
configure_file(${_lunar_packaging}/lunar-calendar.metainfo.xml.in
    ${_lunar_generated}/${ApplicationId}.metainfo.xml @ONLY)
install(FILES ${_lunar_generated}/${ApplicationId}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_lunar_generated}/${ApplicationId}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons: the rendered PNGs and the SVG they come from, renamed to the application id.
foreach(size IN ITEMS 16 32 48 64 128 256)
    install(FILES ${_lunar_icons}/lunar-calendar-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${ApplicationId}.png)
endforeach()
install(FILES ${_lunar_icons}/lunar-calendar.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${ApplicationId}.svg)

# Manual page and Debian changelog, compressed the reproducible way (no name, no time stamp).
find_program(LUNAR_GZIP gzip REQUIRED)
configure_file(${_lunar_packaging}/lunar-calendar.1.in ${_lunar_generated}/man/lunar-calendar.1 @ONLY)
configure_file(${_lunar_packaging}/changelog.in ${_lunar_generated}/doc/changelog @ONLY)
set(_lunar_compressed)
foreach(plain IN ITEMS man/lunar-calendar.1 doc/changelog)
    set(source ${_lunar_generated}/${plain})
    set(gz ${_lunar_generated}/gz/${plain}.gz)
    get_filename_component(gz_dir ${gz} DIRECTORY)
    get_filename_component(gz_name ${plain} NAME)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${gz_dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${gz_dir}/${gz_name}
        COMMAND ${LUNAR_GZIP} -n -9 -f ${gz_dir}/${gz_name}
        DEPENDS ${source}
        COMMENT "Compressing ${gz_name}"
        VERBATIM)
    list(APPEND _lunar_compressed ${gz})
endforeach()
add_custom_target(lunar-calendar-docs ALL DEPENDS ${_lunar_compressed})
install(FILES ${_lunar_generated}/gz/man/lunar-calendar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_lunar_packaging}/copyright ${_lunar_generated}/gz/doc/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian package: cpack -G DEB in a build configured with -DCMAKE_INSTALL_PREFIX=/usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${LUNAR_DEVELOPERS}")
set(CPACK_PACKAGE_CONTACT "${LUNAR_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUNAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Wayland platform plugin, so the program runs natively in a Wayland session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The synopsis, then the extended description (lines up to 80 characters).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lunar planting calendar for gardeners, March 2011")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lists the days of March 2011 and shows, for the chosen day, one sentence of
advice on work with plants by the Moon: what to sow or plant, when to water,
feed, prune or transplant, and which days to leave the plants alone.
.
The program's interface is in Russian.")
include(CPack)
