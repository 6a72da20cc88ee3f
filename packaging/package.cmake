# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: everything the install rules put in place, under /usr, with the
# licence and the changes where Debian keeps them. Its run-time dependencies are found by
# dpkg-shlibdeps from the libraries the programs link. Tests and benchmarks have no install
# rules, and the package build leaves them out altogether (BUILD_TESTING off).
find_program(GZIP gzip REQUIRED)
set(FOTAREL_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${FOTAREL_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog
          ${CMAKE_CURRENT_BINARY_DIR}/changelog
  # -n: no name or time inside, so that the same changes always give the same bytes.
  COMMAND ${GZIP} -9nf ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS debian/changelog
  VERBATIM)
add_custom_target(fotarel-changelog ALL DEPENDS ${FOTAREL_CHANGELOG})
# The window's manual page, with this version in its heading.
configure_file(fotarel.1.in ${CMAKE_CURRENT_BINARY_DIR}/fotarel.1 @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/fotarel.1.gz
  COMMAND ${GZIP} -9nkf ${CMAKE_CURRENT_BINARY_DIR}/fotarel.1
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/fotarel.1
  VERBATIM)
add_custom_target(fotarel-man ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/fotarel.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/fotarel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(FOTAREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/fotarel)
install(FILES debian/copyright ${FOTAREL_CHANGELOG} DESTINATION ${FOTAREL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fotarel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brenlow)
set(CPACK_PACKAGE_CONTACT "Brenlow <fotarel@brenlow.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy photos under names that carry their capture time")
# Lines of less than 80 characters, as Debian asks; CPack indents them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Fotarel copies the photos of one folder into another under new names built"
  "from the moment each photo was taken (IMG_0001.JPG becomes"
  "20060830-IMG_0001.JPG), so that pictures from different cameras sort by time."
  "The time comes from the photo's Exif data or from the file's own time, and"
  "can be moved for a camera whose clock was wrong. The originals are never"
  "changed and no file is ever overwritten."
  "."
  "The package holds the window, fotarel, and the same run for scripts,"
  "fotarel-cli.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.brenlow.example/sw/en/fotarel.html)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
