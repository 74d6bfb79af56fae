# The Debian package: `cpack -G DEB` in a build folder, or scripts/package. Its paths are
# the build's own, so the build must be configured with -DCMAKE_INSTALL_PREFIX=/usr (the
# programs name the rules installer and the help page by their installed paths).
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "The Debian package is built for /usr: scripts/package configures it so")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME garvish)
set(CPACK_PACKAGE_VENDOR "The Garvish developers")
set(CPACK_PACKAGE_CONTACT "${GARVISH_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "driver for the wired Xbox One controller and game pad to keyboard mapper")
set(CPACK_PACKAGE_DESCRIPTION
  "Garvish is a user-space driver for the wired Xbox One controller: it
publishes the controller as an ordinary game pad through /dev/uinput, with
rumble, a
settings window, a tray item and launch at login. It is also a mapper that
turns any HID joystick, game pad or multi-axis controller into keyboard and
mouse input through /dev/uinput, following named mappings that can switch
with the application in front.
.
The package's udev rules let the user at the seat use the controller,
/dev/uinput and the hidraw nodes of game controllers.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GARVISH_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GARVISH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GARVISH_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The "Repair..." button runs the rules installer through pkexec; udev applies the rules.
# Qt's Wayland plugin lets the windows run natively in a Wayland session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, udev, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/resources/debian/postinst
  ${PROJECT_SOURCE_DIR}/resources/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
