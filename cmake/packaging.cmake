# Install layout and the Debian package.
#
# The executable goes to <prefix>/games and its content to <prefix>/share/blastgrid/content. The executable
# finds the content through the relative path between the two (BLASTGRID_CONTENT_FROM_EXE), so the tree can
# be installed under any prefix, or unpacked anywhere, and still run.
# Debian keeps games in <prefix>/games, which its default PATH includes; -DBLASTGRID_INSTALL_BINDIR=bin
# puts the executable in bin/ instead.
set(BLASTGRID_INSTALL_BINDIR games CACHE PATH "Where the game's executable is installed, below the prefix")
set(CMAKE_INSTALL_BINDIR ${BLASTGRID_INSTALL_BINDIR})
include(GNUInstallDirs)

set(BLASTGRID_APP_ID org.blastgrid.Blastgrid)
set(BLASTGRID_CONTENT_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/blastgrid/content)
file(RELATIVE_PATH BLASTGRID_CONTENT_FROM_EXE
     /${CMAKE_INSTALL_BINDIR} /${BLASTGRID_CONTENT_INSTALL_DIR})
target_compile_definitions(bg_platform PRIVATE BLASTGRID_CONTENT_FROM_EXE="${BLASTGRID_CONTENT_FROM_EXE}")

install(TARGETS blastgrid RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY content/ DESTINATION ${BLASTGRID_CONTENT_INSTALL_DIR})
install(FILES packaging/${BLASTGRID_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${BLASTGRID_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES packaging/icons/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${BLASTGRID_APP_ID}.png)
endforeach()

# Debian wants a copyright file and a compressed changelog in the package's doc folder, and a manual page.
set(_changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
set(_manual_gz ${CMAKE_BINARY_DIR}/packaging/blastgrid.6.gz)
foreach(_pair "changelog;${_changelog_gz}" "blastgrid.6;${_manual_gz}")
  list(GET _pair 0 _in)
  list(GET _pair 1 _out)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/${_in} > ${_out}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${_in} VERBATIM)
endforeach()
add_custom_target(packaging_docs ALL DEPENDS ${_changelog_gz} ${_manual_gz})
install(FILES packaging/copyright ${_changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/blastgrid)
install(FILES ${_manual_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME blastgrid)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Blastgrid developers <maintainers@blastgrid.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait, touch-first bomb-laying action game")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer a small hero with a floating joystick and tap to lay bombs whose\n"
    "cross-shaped blasts break walls, defeat enemies and set off other bombs.\n"
    "Stages are laid out anew from the dungeon level in six themed worlds,\n"
    "every eighth with a boss; between runs the credits you find buy\n"
    "characters, vehicles, home levels and fruit trees on a hub island.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY blastgrid)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://blastgrid.org/)
# Shared libraries come from dpkg-shlibdeps. The font and the GL driver are not linked but opened at run
# time (fontconfig, libepoxy's dlopen), so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fontconfig, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the game belongs in the package, not the test or benchmark tools that share the build tree.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Blastgrid;ALL;/")
include(CPack)
