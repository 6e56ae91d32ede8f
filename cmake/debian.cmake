# debian.cmake -- the rest of the Linux install (icons, manual pages, the
# AppStream entry, copyright and changelog) and the Debian package made from
# it by CPack:  cmake --build build --target package   (or cpack -G DEB in
# build/) writes build/leveledit_<version>_amd64.deb.  docs/packaging.md
# describes what the package holds and why.
include(${LE_ROOT}/cmake/release.cmake)

# levelconvert is shipped like levelrender once the build has it.
if(TARGET levelconvert)
  install(TARGETS levelconvert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# --- the icon at the hicolor theme's sizes, drawn by make_art -----------------
set(LE_ICON_SIZES 16 32 48 64 128 256)
set(LE_ICONS "")
foreach(size ${LE_ICON_SIZES})
  list(APPEND LE_ICONS ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/leveledit.png)
endforeach()
add_custom_command(OUTPUT ${LE_ICONS}
  # (In the sanitizer build, with the suppressions the tests use.)
  COMMAND ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${LE_ROOT}/tests/lsan.supp
          $<TARGET_FILE:make_art> --icons ${CMAKE_BINARY_DIR}/icons
  DEPENDS make_art
  COMMENT "Drawing the icon at ${LE_ICON_SIZES} pixels")
add_custom_target(desktop_icons ALL DEPENDS ${LE_ICONS})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# --- manual pages, with the version filled in and compressed as Debian wants --
set(LE_MAN_PAGES leveledit levelrender)
if(TARGET levelconvert)
  list(APPEND LE_MAN_PAGES levelconvert)
endif()
find_program(LE_GZIP gzip REQUIRED)
set(VERSION ${PROJECT_VERSION})
set(LE_MAN_FILES "")
foreach(page ${LE_MAN_PAGES})
  configure_file(${LE_ROOT}/docs/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  # -n leaves the name and time out of the archive, so builds are repeatable.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
    COMMAND ${LE_GZIP} -9nf -k ${CMAKE_BINARY_DIR}/man/${page}.1
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1)
  list(APPEND LE_MAN_FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()

# --- AppStream entry, copyright and changelog ---------------------------------
set(LE_CONVERT_ITEM "")
set(LE_CONVERT_BINARY "")
if(TARGET levelconvert)
  set(LE_CONVERT_ITEM "      <li>levelconvert carries levels to and from the TMX and JSON maps of the map editor Tiled.</li>\n")
  set(LE_CONVERT_BINARY "    <binary>levelconvert</binary>\n")
endif()
execute_process(COMMAND date -u -R -d "${LE_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE LE_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${LE_ROOT}/desktop/leveledit.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/desktop/${LE_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${LE_ROOT}/packaging/debian/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright @ONLY)
# A native package (its version has no Debian revision) keeps its changelog
# as changelog.gz, as Debian's policy (12.7) asks.
configure_file(${LE_ROOT}/packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND ${LE_GZIP} -9nf -k ${CMAKE_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog)
add_custom_target(package_docs ALL DEPENDS ${LE_MAN_FILES} ${CMAKE_BINARY_DIR}/debian/changelog.gz)

install(FILES ${LE_MAN_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${LE_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/leveledit)
install(FILES ${LE_ROOT}/packaging/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME leveledit)

# --- the Debian package ---------------------------------------------------------
set(LE_CONVERT_TEXT "")
if(TARGET levelconvert)
  set(LE_CONVERT_TEXT ", and levelconvert, which converts levels to
and from the TMX and JSON maps of the Tiled map editor")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME leveledit)
set(CPACK_PACKAGE_VENDOR "${LE_PUBLISHER}")
set(CPACK_PACKAGE_CONTACT "${LE_PUBLISHER} <${LE_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for 2-D game levels built from rectangular tiles")
# (CPack puts the summary above as the first line.)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small desktop editor for two-dimensional game levels. Load a tile set,
take tiles from the palette, click or drag them onto the canvas, move and
erase blocks, stamp power-up numbers onto blocks, and save levels as
plain-text files.
.
The package also holds levelrender, which draws a level into a PNG
picture without a display${LE_CONVERT_TEXT}.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LE_HOMEPAGE}")
# The libraries come from dpkg-shlibdeps; Qt's platform plugins are loaded
# at run time, so no linked library names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
