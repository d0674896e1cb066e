# Install rules and the Debian package (make package). The layout (constants in the
# top-level CMakeLists.txt):
#   games/oxbow-blocks                         the launcher
#   lib/games/oxbow-blocks/*.so                the game and engine libraries ($ORIGIN run paths)
#   share/games/oxbow-blocks/assets, oxbow-host.jar  the game's assets and the host stand-ins
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man6, share/doc
# The launcher finds its files relative to its own executable, so the prefix can move.

install(TARGETS oxbow_blocks RUNTIME DESTINATION ${OX_INSTALL_BINDIR})
install(TARGETS oxengine oxrender blocks_game blocks_lib LIBRARY DESTINATION ${OX_INSTALL_LIBDIR})
# The desktop icons are installed below where the desktop looks for them, not as game
# assets. The game asks for its one font under two names: the second is a link.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION ${OX_INSTALL_DATADIR}
        PATTERN desktop EXCLUDE PATTERN fonts/system.ttf EXCLUDE)
set(OX_FONT_LINK ${OX_INSTALL_DATADIR}/assets/fonts/system.ttf)
install(CODE "file(CREATE_LINK ../ZawgyiOne2008.ttf \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${OX_FONT_LINK}\" SYMBOLIC)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${OX_FONT_LINK} -> ../ZawgyiOne2008.ttf\")")
install_jar(host_java DESTINATION ${OX_INSTALL_DATADIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/desktop/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${OX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${OX_APP_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/${OX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${OX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/oxbow-blocks.6.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/man/man6)
# The copyright file in Debian's machine-readable form, and the changelog, as Debian
# wants them (gzipped without a time stamp).
set(OX_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${OX_PACKAGE_NAME})
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${OX_DOCDIR})

# [SECTION] The Debian package.
set(CPACK_PACKAGE_NAME ${OX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tolvane")
set(CPACK_PACKAGE_CONTACT "Tolvane <games@tolvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block puzzle on a 10 x 10 board")
# The extended description (CPack puts the summary above it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Three pieces are offered below a 10 x 10 board: drag them onto it. Every
full row and column clears in a wave and scores; the game ends when no
offered piece fits anywhere. Items turn the pieces, make them single
blocks or bomb a row and a column; jewels found in play buy more of them.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${OX_PACKAGE_PREFIX})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tolvane.com/games")
# Stripped binaries; their debug information goes into oxbow-blocks-dbgsym (a .ddeb).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The libraries' own dependencies come from dpkg-shlibdeps. The Java VM is loaded at run
# time, so it is named: any Java 17 or later runs the host classes (compiled for 17).
# The font is fonts-nanum's (the package links to it rather than shipping a copy); the
# album finds the pictures folder with xdg-user-dir, and links open with xdg-open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "default-jre-headless (>= 2:1.17) | java17-runtime-headless, fonts-nanum")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-user-dirs, xdg-utils")
set(OX_SYSTEM_FONT /usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf)
file(RELATIVE_PATH OX_SYSTEM_FONT_FROM_ASSETS ${OX_PACKAGE_PREFIX}/${OX_INSTALL_DATADIR}/assets ${OX_SYSTEM_FONT})
configure_file(${CMAKE_SOURCE_DIR}/packaging/package-fonts.cmake.in ${CMAKE_BINARY_DIR}/package-fonts.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/package-fonts.cmake)
include(CPack)
