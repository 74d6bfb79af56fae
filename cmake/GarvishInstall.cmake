# What `cmake --install` lays out besides the programs: the desktop entry, the MIME type of
# mapping files, the icon, the AppStream metadata, the device rules where udev reads them,
# the systemd user unit, the manual pages and the package's documents.
include(GNUInstallDirs)

# The project's web home: the AppStream metadata and the package point there.
set(GARVISH_HOMEPAGE "https://garvish.example.org" CACHE STRING
  "Web home of the project, named by the AppStream metadata and the package")
set(GARVISH_MAINTAINER "The Garvish developers <garvish@example.org>" CACHE STRING
  "Maintainer named by the package")
# The date of this version, for the AppStream release and the package's changelog.
set(GARVISH_RELEASE_DATE "2026-12-15")
set(GARVISH_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")

# udev reads rules from <prefix>/lib/udev/rules.d and runs programs named without a path
# from <prefix>/lib/udev (tools/garvish-hid-classify installs the classifier there); with
# the prefix /usr that is where the system's udev looks.
set(GARVISH_UDEVDIR lib/udev)
set(GARVISH_SYSTEMD_USER_UNITDIR lib/systemd/user)
set(GARVISH_UDEV_FULL_DIR ${CMAKE_INSTALL_PREFIX}/${GARVISH_UDEVDIR})
set(GARVISH_SYSTEMD_USER_FULL_DIR ${CMAKE_INSTALL_PREFIX}/${GARVISH_SYSTEMD_USER_UNITDIR})

set(_res ${PROJECT_SOURCE_DIR}/resources)
set(_out ${PROJECT_BINARY_DIR}/install)

install(FILES ${_res}/udev/70-garvish.rules ${_res}/udev/71-garvish-hidraw.rules
  DESTINATION ${GARVISH_UDEVDIR}/rules.d)
install(FILES ${_res}/desktop/garvish.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_res}/mime/garvish-mapping.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME garvish.xml)
install(FILES ${_res}/icons/garvish.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

configure_file(${_res}/metainfo/org.garvish.garvish.metainfo.xml.in
  ${_out}/org.garvish.garvish.metainfo.xml @ONLY)
install(FILES ${_out}/org.garvish.garvish.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# systemd wants the program's full path in an installed unit.
file(READ ${_res}/systemd/garvish.service _unit)
string(REPLACE "ExecStart=garvish " "ExecStart=${CMAKE_INSTALL_FULL_BINDIR}/garvish " _unit "${_unit}")
# The copying instructions at its head are for the unit in the source tree.
string(REGEX REPLACE "#   [^\n]*\n" "" _unit "${_unit}")
string(REPLACE "[Unit]\n" "[Unit]\nDocumentation=man:garvish(1)\n" _unit "${_unit}")
file(WRITE ${_out}/garvish.service "${_unit}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_res}/systemd/garvish.service)
install(FILES ${_out}/garvish.service DESTINATION ${GARVISH_SYSTEMD_USER_UNITDIR})

# Manual pages and the changelog, compressed as Debian wants them (gzip -n: no name or
# time stamp, so the same sources give the same bytes).
find_program(GARVISH_GZIP gzip REQUIRED)
set(_compressed)
foreach(page garvish.1 garvish-tool.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${_out}/man/${page} @ONLY)
  list(APPEND _compressed ${_out}/man/${page})
endforeach()
# The Debian revision of the package built from this version (cmake/GarvishPackage.cmake).
set(GARVISH_DEB_REVISION 1)
set(GARVISH_DEB_VERSION ${PROJECT_VERSION}-${GARVISH_DEB_REVISION})
configure_file(${_res}/debian/changelog.in ${_out}/doc/changelog.Debian @ONLY)
configure_file(${_res}/debian/copyright.in ${_out}/doc/copyright @ONLY)
list(APPEND _compressed ${_out}/doc/changelog.Debian)
set(_gz)
foreach(file IN LISTS _compressed)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${GARVISH_GZIP} -9 -n -k -f ${file}
    DEPENDS ${file}
    COMMENT "Compressing ${file}")
  list(APPEND _gz ${file}.gz)
endforeach()
add_custom_target(garvish_install_files ALL DEPENDS ${_gz})
install(FILES ${_out}/man/garvish.1.gz ${_out}/man/garvish-tool.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_out}/doc/copyright ${_out}/doc/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
