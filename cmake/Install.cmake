# Install rules and the Debian package (make package). The layout:
#   bin/oxbow-blocks                           the launcher
#   lib/oxbow-blocks/*.so                      the game and engine libraries ($ORIGIN run paths)
#   share/oxbow-blocks/assets, oxbow-host.jar  the game's assets and the host stand-ins
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man6, share/doc
# The launcher finds its files relative to its own executable, so the prefix can move.

set(OX_APP_ID com.tolvane.oxbow)

install(TARGETS oxbow_blocks RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS oxengine oxrender oxjni blocks_game blocks_lib LIBRARY DESTINATION ${OX_INSTALL_LIBDIR})
# The desktop icons are installed below where the desktop looks for them, not as game assets.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION ${OX_INSTALL_DATADIR} PATTERN desktop EXCLUDE)
install_jar(host_java DESTINATION ${OX_INSTALL_DATADIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/desktop/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${OX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${OX_APP_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/${OX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${OX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/oxbow-blocks.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${OX_PACKAGE_NAME})

# [SECTION] The Debian package.
set(CPACK_PACKAGE_NAME ${OX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tolvane")
set(CPACK_PACKAGE_CONTACT "Tolvane <games@tolvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Block puzzle on a 10 x 10 board")
set(CPACK_PACKAGE_DESCRIPTION "Place the three offered pieces on a 10 x 10 board; full rows and columns clear and score.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tolvane.com/games")
# The libraries' own dependencies come from dpkg-shlibdeps; the Java VM the launcher
# starts is not found that way, so it is named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR} ${OX_JVM_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "openjdk-17-jre-headless")
include(CPack)
