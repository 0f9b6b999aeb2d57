# The Debian package: `cpack -G DEB` in a configured tree makes slatebox_<version>_<arch>.deb
# holding what the "app" install component puts under /usr (the executable, its desktop entry,
# icons and metainfo), never the reference service, tests or benchmarks.
set(CPACK_PACKAGE_NAME slatebox)
set(CPACK_PACKAGE_VENDOR "Kestrelory")
set(CPACK_PACKAGE_CONTACT "Slatebox developers <slatebox@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of a hosted film-production service")
set(CPACK_PACKAGE_DESCRIPTION
    "Write, shoot and cut film projects: edit a project's markdown and YAML sources, work with an
AI agent that edits them in place, lay out a deliverable's shots as a cut and ship deliverables as
tagged releases.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Slatebox;app;/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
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
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/slatebox
    COMPONENT app)

include(CPack)
