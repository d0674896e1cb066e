# Install rules and the Debian package (make package). The layout:
#   bin/oxbow-blocks                       the launcher
#   lib/oxbow-blocks/*.so                  the game and engine libraries ($ORIGIN run paths)
#   share/oxbow-blocks/{assets,oxbow-host.jar}
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man6, share/doc

install(TARGETS oxbow_blocks RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS oxengine oxrender oxjni blocks_game blocks_lib LIBRARY DESTINATION ${OX_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION ${OX_INSTALL_DATADIR})
install_jar(host_java DESTINATION ${OX_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
