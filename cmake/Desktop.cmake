# The desktop game: the Java host stand-ins, the launcher, install rules and the package.
include(UseJava)

# [SECTION] Host stand-ins in Java, as one jar.
file(GLOB_RECURSE HOST_JAVA_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/java/*.java)
# Class files for Java 17, whichever JDK compiles them: the package asks for 17 or later.
set(CMAKE_JAVA_COMPILE_FLAGS --release 17 -Xlint:all -Werror)
add_jar(host_java SOURCES ${HOST_JAVA_SOURCES} OUTPUT_NAME oxbow-host OUTPUT_DIR ${CMAKE_BINARY_DIR}/java)
# HOST_JAR, the jar in the build folder, is the host stand-ins' class path there (the tests use it too).
get_target_property(HOST_JAR host_java JAR_FILE)

# [SECTION] The launcher: build/blocks in the build folder; the installed copy is the same
# code linked again as oxbow-blocks with the installed layout's run paths. Neither links
# the Java VM: the launcher loads it when it starts the host (host/desktop/JavaVm.h).
# OX_JVM_DIR is for the tests that create a VM in their own process.
get_filename_component(OX_JVM_DIR ${JAVA_JVM_LIBRARY} DIRECTORY)
file(GLOB_RECURSE LAUNCHER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/desktop/*.cpp)
list(REMOVE_ITEM LAUNCHER_SOURCES ${CMAKE_SOURCE_DIR}/host/desktop/main.cpp)
add_library(launcher_objects OBJECT ${LAUNCHER_SOURCES})
target_link_libraries(launcher_objects PUBLIC blocks_lib blocks_game oxsdl oxheadless oxrender oxdurable ZLIB::ZLIB ${CMAKE_DL_LIBS}
                                              CLI11::CLI11 nlohmann_json::nlohmann_json)
file(RELATIVE_PATH OX_DATA_FROM_BIN /${OX_INSTALL_BINDIR} /${OX_INSTALL_DATADIR})
file(RELATIVE_PATH OX_LIB_FROM_BIN /${OX_INSTALL_BINDIR} /${OX_INSTALL_LIBDIR})
# The window's icon: the 128-pixel picture of the hicolor set the package installs.
set(OX_ICON_BELOW_ICONS hicolor/128x128/apps/${OX_APP_ID}.png)
file(RELATIVE_PATH OX_ICON_FROM_BIN /${OX_INSTALL_BINDIR} /${CMAKE_INSTALL_DATADIR}/icons/${OX_ICON_BELOW_ICONS})
target_compile_definitions(launcher_objects PRIVATE
  OX_VERSION="${PROJECT_VERSION}"
  OX_APP_ID="${OX_APP_ID}"
  OX_INSTALL_ICON_FROM_BIN="${OX_ICON_FROM_BIN}"
  OX_BUILD_ICON="${CMAKE_SOURCE_DIR}/assets/desktop/icons/${OX_ICON_BELOW_ICONS}"
  OX_INSTALL_DATA_FROM_BIN="${OX_DATA_FROM_BIN}"
  OX_INSTALL_LIB_FROM_BIN="${OX_LIB_FROM_BIN}"
  OX_HOST_JAR_NAME="oxbow-host.jar"
  OX_BUILD_ASSETS="${CMAKE_SOURCE_DIR}/assets"
  OX_BUILD_HOST_CLASSPATH="${HOST_JAR}"
  OX_BUILD_LIBBLOCKS="$<TARGET_FILE:blocks_lib>")
ox_warnings(launcher_objects)

add_executable(blocks ${CMAKE_SOURCE_DIR}/host/desktop/main.cpp)
add_executable(oxbow_blocks ${CMAKE_SOURCE_DIR}/host/desktop/main.cpp)
foreach(launcher blocks oxbow_blocks)
  target_link_libraries(${launcher} PRIVATE launcher_objects)
  ox_warnings(${launcher})
  add_dependencies(${launcher} host_java)
endforeach()
set_target_properties(blocks PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}")
set_target_properties(oxbow_blocks PROPERTIES
  OUTPUT_NAME oxbow-blocks
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/install-bin
  BUILD_RPATH "${CMAKE_BINARY_DIR}"
  INSTALL_RPATH "$ORIGIN/${OX_LIB_FROM_BIN}")

include(cmake/Install.cmake)

# [SECTION] The man page, from the launcher's --help, gzipped as installed.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/oxbow-blocks.6 ${CMAKE_BINARY_DIR}/oxbow-blocks.6.gz
  COMMAND $<TARGET_FILE:blocks> --help > ${CMAKE_BINARY_DIR}/blocks-help.txt
  COMMAND ${CMAKE_COMMAND} -DHELP=${CMAKE_BINARY_DIR}/blocks-help.txt -DOUT=${CMAKE_BINARY_DIR}/oxbow-blocks.6
          -DVERSION=${PROJECT_VERSION} -DASSETS=${OX_PACKAGE_PREFIX}/${OX_INSTALL_DATADIR}/assets
          -P ${CMAKE_SOURCE_DIR}/cmake/HelpToMan.cmake
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/oxbow-blocks.6 > ${CMAKE_BINARY_DIR}/oxbow-blocks.6.gz
  DEPENDS blocks ${CMAKE_SOURCE_DIR}/cmake/HelpToMan.cmake
  COMMENT "Writing the man page from --help")
add_custom_target(man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/oxbow-blocks.6.gz)
