# The Debian package (`./run package`, or `cpack -G DEB` in the build tree):
# one package, sumario-inventario, holding all that `cmake --install` puts in
# place under /usr, its dependencies computed from the binaries by
# dpkg-shlibdeps. The plug-in is loaded by path by its hosts and by the
# stand-in host, and its development files are a header and two small package
# files, so the library, its kit and the programs travel together.
if(SUMARIO_FUZZ)
    return()
endif()

set(SUMARIO_PACKAGE_MAINTAINER "sumario-inventario developers <dev@sumario-inventario.example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sumario-inventario)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SUMARIO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SUMARIO_PACKAGE_MAINTAINER})
# The first line is the summary; CPack indents the rest and marks the empty
# line as Debian's paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"physical inventory summary plug-in for the host ERP
The report plug-in a host ERP loads to print the physical inventory summary
of a plant, on the host's open connection to its embedded SQLite server or to
PostgreSQL.

This package holds the plug-in library, the embedded server's loadable
module, the header, CMake package and pkg-config file hosts are built with,
the sumario-inventario command (demo database, statements, headless report),
the stand-in host sumario-host and the PostgreSQL install scripts.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library's shlibs entry, and ldconfig run by a trigger rather than by
# maintainer scripts.
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/shlibs.in ${CMAKE_BINARY_DIR}/package/debian/shlibs @ONLY)
file(WRITE ${CMAKE_BINARY_DIR}/package/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/package/debian/shlibs ${CMAKE_BINARY_DIR}/package/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What the programs read from the system rather than link: the report's fonts
# and Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fontconfig")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-client")

# Debian's places for what the install leaves plain: the manual page and the
# changelog compressed, the copyright file beside the documents.
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in
    ${CMAKE_BINARY_DIR}/package/debian/changelog @ONLY)
set(CPACK_SI_DEBIAN_CHANGELOG ${CMAKE_BINARY_DIR}/package/debian/changelog)
set(CPACK_SI_DEBIAN_COPYRIGHT ${CMAKE_SOURCE_DIR}/cmake/debian/copyright)
set(CPACK_SI_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_SI_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian/prebuild.cmake)

include(CPack)
