# The Debian package: `cpack -G DEB` in a configured tree makes slatebox_<version>_<arch>.deb
# holding what the "app" install component puts under /usr (the executable, its desktop entry,
# icons, metainfo, manual page, copyright and changelog), never the reference service, tests or
# benchmarks.
set(CPACK_PACKAGE_NAME slatebox)
set(CPACK_PACKAGE_VENDOR "Kestrelory")
# Who answers for the package; a package built elsewhere names its own maintainer.
set(SLATEBOX_PACKAGE_MAINTAINER "Slatebox developers <slatebox@kestrelory.com>"
    CACHE STRING "Maintainer of the Debian package: a name and a mail address")
set(CPACK_PACKAGE_CONTACT "${SLATEBOX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SLATEBOX_HOMEPAGE_URL}")
# The synopsis stays under 80 characters and every line of the long description under 80 too,
# as dpkg and apt show them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of a hosted film-production service")
set(CPACK_PACKAGE_DESCRIPTION
    "Write, shoot and cut film projects: edit a project's markdown and YAML
sources with a change gutter, work with an AI agent that edits them in
place, lay out a deliverable's shots as a cut, play it as one programme and
ship deliverables as tagged releases.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Slatebox;app;/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision is the one of the changelog's latest entry, "<version>-<revision>"; a
# test checks that its upstream part is PROJECT_VERSION.
set(debian_changelog ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
file(STRINGS ${debian_changelog} latest_entry LIMIT_COUNT 1)
if(NOT latest_entry MATCHES "^slatebox \\([^)]*-([^)-]+)\\) ")
    message(FATAL_ERROR "${debian_changelog}: the first line names no slatebox (<version>-<rev>)")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_1})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Linked libraries come from dpkg-shlibdeps; the rest is loaded or run, never linked: the X11
# platform plugin, the GStreamer elements Qt Multimedia plays takes with, xdg-open for the
# browser sign-in and for showing files, and the CA certificates the service's TLS is checked with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, gstreamer1.0-plugins-base, \
gstreamer1.0-plugins-good, gstreamer1.0-libav, xdg-utils, ca-certificates")

# The copyright file Debian looks for in every package, in the machine-readable format: the
# project's license and, for information, those of the libraries it links.
include(GNUInstallDirs)
set(doc_folder ${CMAKE_INSTALL_DATADIR}/doc/slatebox)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${doc_folder} COMPONENT app)

# Debian installs changelogs and manual pages compressed with `gzip -9n`: best compression, and
# no file name or time stamp in the header, so the same sources give the same package. They are
# compressed when the tree is configured, so that `cmake --install` and cpack find them whatever
# targets were built; editing either source configures the tree again.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(slatebox_gzip_for_install source compressed)
    execute_process(COMMAND ${GZIP_PROGRAM} -9n --stdout ${source} OUTPUT_FILE ${compressed}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "gzip -9n ${source} failed (${result})")
    endif()
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

set(package_files ${CMAKE_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${package_files})
slatebox_gzip_for_install(${debian_changelog} ${package_files}/changelog.Debian.gz)
install(FILES ${package_files}/changelog.Debian.gz DESTINATION ${doc_folder} COMPONENT app)
slatebox_gzip_for_install(${PROJECT_SOURCE_DIR}/docs/slatebox.1 ${package_files}/slatebox.1.gz)
install(FILES ${package_files}/slatebox.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT app)
# What lintian is told to accept, each entry with the reason it is right.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME slatebox COMPONENT app)

include(CPack)
