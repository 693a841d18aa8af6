# What `cmake --install` puts where, and the Debian package that
# `cpack -G DEB` builds from the same tree: the programs, the runtime files,
# the manual page and, with the editor, its desktop entry, icon and the
# MIME types of the files it opens.

install(TARGETS vasp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Every file of assets/: the settings (vasp.cfg, keymap.cfg, the compile
# profiles compile.cfg), the font, the entity classes, texture and palette.
install(FILES ${VASP_ASSETS} DESTINATION ${VASP_DATA_INSTALL_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_CONTACT "VASP developers <vasp@example.org>")

# The package's change log, dated when the build is configured (or at
# SOURCE_DATE_EPOCH).
string(REGEX REPLACE "^0\\." "" VASP_ALPHA "${PROJECT_VERSION}")
string(TIMESTAMP VASP_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)

# Manual pages and change logs are installed compressed, without a name or
# time stamp in the gzip header so that the file is the same on every build.
set(VASP_MAN_PAGE ${CMAKE_BINARY_DIR}/dist/vasp.1)
add_custom_command(OUTPUT ${VASP_MAN_PAGE}.gz ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/vasp.1 ${VASP_MAN_PAGE}
  COMMAND gzip -9nf ${VASP_MAN_PAGE}
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/dist/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/vasp.1 ${CMAKE_BINARY_DIR}/dist/changelog
  VERBATIM)
add_custom_target(vasp_manual ALL DEPENDS ${VASP_MAN_PAGE}.gz ${CMAKE_BINARY_DIR}/dist/changelog.gz)
install(FILES ${VASP_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/dist/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(VASP_WITH_QT)
  install(TARGETS vasp-editor RUNTIME DESTINATION ${VASP_EDITOR_INSTALL_DIR})
  install(FILES ${CMAKE_SOURCE_DIR}/dist/vasp.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/vasp-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME vasp.xml)

  # The icon is drawn in code; the build renders it at the icon theme's sizes.
  add_executable(vasp_icon tools/RenderIcon.cpp)
  target_link_libraries(vasp_icon PRIVATE vasp_platform_qt)
  set(VASP_ICON_SIZES 16 32 48 64 128 256)
  set(VASP_ICON_DIR ${CMAKE_BINARY_DIR}/dist/icons)
  set(VASP_ICON_FILES)
  foreach(side ${VASP_ICON_SIZES})
    list(APPEND VASP_ICON_FILES ${VASP_ICON_DIR}/${side}x${side}/apps/vasp.png)
  endforeach()
  # Qt keeps a few allocations until exit; a sanitizer build must not fail on them.
  add_custom_command(OUTPUT ${VASP_ICON_FILES}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:vasp_icon> ${VASP_ICON_DIR} ${VASP_ICON_SIZES}
    DEPENDS vasp_icon
    VERBATIM)
  add_custom_target(vasp_icons ALL DEPENDS ${VASP_ICON_FILES})
  install(DIRECTORY ${VASP_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

# The Debian package: vasp_<version>_<arch>.deb, its dependencies read from
# the programs by dpkg-shlibdeps where that is installed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vasp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "world editor for Quake .MAP levels")
# The summary is the description's first line; CPack indents the rest.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "VASP opens or creates a map, shows it through top, front, side and 3D\n"
  "views drawn by its own software renderer, edits its brushes, entities\n"
  "and texture alignment, saves it in its own .vsp format and imports and\n"
  "exports Quake .MAP text. The vasp command also lists WAD textures,\n"
  "prints map information, converts maps, builds BSP trees and renders\n"
  "views to PNG files without a display.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
find_program(VASP_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VASP_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, zlib1g")
  if(VASP_WITH_QT)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6widgets6, libqt6gui6, libqt6core6")
  endif()
endif()
include(CPack)
