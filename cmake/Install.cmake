# What `cmake --install build --prefix P` puts where, under GNUInstallDirs:
#   bin/                  sumario-inventario, sumario-host
#   lib/                  libsumario_inventario.so.MAJOR.MINOR.PATCH, its SONAME
#                         and development links, pkgconfig/sumario-inventario.pc,
#                         cmake/SumarioInventario/ (find_package)
#   lib/sumario-inventario/libkorva_ext.so   the embedded server's module
#   include/              sumario_inventario.h, sumario_inventario_version.h
#   share/sumario-inventario/postgres/       the PostgreSQL install scripts
#   share/doc/sumario-inventario/            README.md, DIALECT.md, examples/host/
#   share/man/man1/sumario-inventario.1
# The tree is relocatable: programs find the library relative to themselves,
# the package files find the prefix relative to themselves.
if(SUMARIO_FUZZ)
    return()
endif()
include(CMakePackageConfigHelpers)

set(SI_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/SumarioInventario)
set(SI_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/sumario-inventario)
set(SI_DATA_DIR ${CMAKE_INSTALL_DATADIR}/sumario-inventario)

# The plug-in, its header and the package a host's build finds it by.
set_target_properties(sumario_inventario PROPERTIES EXPORT_NAME sumario_inventario)
target_include_directories(sumario_inventario INTERFACE
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS sumario_inventario EXPORT SumarioInventarioTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/plugin/sumario_inventario.h
              ${CMAKE_BINARY_DIR}/include/sumario_inventario_version.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT SumarioInventarioTargets NAMESPACE SumarioInventario::
    DESTINATION ${SI_PACKAGE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/SumarioInventarioConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/SumarioInventarioConfig.cmake
    INSTALL_DESTINATION ${SI_PACKAGE_DIR}
    PATH_VARS SI_MODULE_DIR SI_DATA_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/SumarioInventarioConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/SumarioInventarioConfig.cmake
              ${CMAKE_BINARY_DIR}/package/SumarioInventarioConfigVersion.cmake
    DESTINATION ${SI_PACKAGE_DIR})
file(RELATIVE_PATH SI_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" SI_PC_TO_PREFIX "${SI_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/sumario-inventario.pc.in
    ${CMAKE_BINARY_DIR}/package/sumario-inventario.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/sumario-inventario.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The embedded server's module, which a host on the embedded database loads
# into its own sqlite3 *.
install(TARGETS si_server_ext LIBRARY DESTINATION ${SI_MODULE_DIR})

# The programs.
install(TARGETS sumario-inventario sumario-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The PostgreSQL install scripts: install.sql and the scripts it names, the
# same list the library builds in.
si_pg_install_scripts(${CMAKE_SOURCE_DIR}/server/postgres/install.sql si_installed_pg_scripts)
install(FILES ${CMAKE_SOURCE_DIR}/server/postgres/install.sql ${si_installed_pg_scripts}
    DESTINATION ${SI_DATA_DIR}/postgres)

# The documents and the command's manual page, written from its own --help.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SI_MAN_PAGE ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_MANDIR}/man1/sumario-inventario.1)
add_custom_command(OUTPUT ${SI_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_MANDIR}/man1
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/manpage.py
            $<TARGET_FILE:sumario-inventario> ${SI_MAN_PAGE}
    DEPENDS sumario-inventario ${CMAKE_SOURCE_DIR}/tools/manpage.py
    COMMENT "Writing the manual page of sumario-inventario from its --help"
    VERBATIM)
add_custom_target(si_man_page ALL DEPENDS ${SI_MAN_PAGE})
install(FILES ${SI_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/server/DIALECT.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The example host, built from the installed kit alone.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/host DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
