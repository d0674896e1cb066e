# The browser build (emscripten): the same engine core, renderer, game library and Play
# Games stand-in as the desktop, the SDL2 backend built for the browser with the web
# entry point, and a page. Included from the top level instead of the desktop targets;
# `make web` configures it into build-web/. The C libraries come from
# tools/build-web-deps.sh (Debian's source packages built with emscripten).

set(OX_WEB_DEPS ${CMAKE_BINARY_DIR}/deps/prefix CACHE PATH "Where tools/build-web-deps.sh installed the libraries")
if(NOT EXISTS ${OX_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "No web libraries in ${OX_WEB_DEPS}; run tools/build-web-deps.sh first (make web does)")
endif()

# Header-only and declaration-only dependencies come from the build machine: JSON from
# nlohmann-json, the JNI declarations from the JDK (the browser has no Java VM; the
# game's host calls find none and take their defaults). Each is given as a folder that
# holds only that library's headers, so no other system header leaks into the build.
find_path(OX_NLOHMANN_HEADER nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(OX_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${OX_WEB_HEADERS})
file(CREATE_LINK ${OX_NLOHMANN_HEADER}/nlohmann ${OX_WEB_HEADERS}/nlohmann SYMBOLIC)
if(NOT DEFINED ENV{JAVA_HOME})
  find_program(OX_JAVAC javac NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  get_filename_component(OX_JAVAC_REAL ${OX_JAVAC} REALPATH)
  get_filename_component(OX_JDK_BIN ${OX_JAVAC_REAL} DIRECTORY)
  get_filename_component(OX_JDK_HOME ${OX_JDK_BIN} DIRECTORY)
else()
  set(OX_JDK_HOME $ENV{JAVA_HOME})
endif()
set(OX_JNI_HEADERS ${OX_JDK_HOME}/include ${OX_JDK_HOME}/include/linux)

# No threads: threads in a browser need shared memory, which it grants only to a page
# served cross-origin isolated, and the site must work from any static server. The
# Play Games stand-in's work and the stores' writes run on the page's thread at a
# frame's end instead (OX_SINGLE_THREADED).
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
# Built for size: what the page downloads and compiles before its first frame. Nothing
# catches an exception, so the program is built without exception tables (a throw
# stops the program, as an uncaught one would).
add_compile_options(-Oz
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/engine/backend/web/CharconvFloat.h>")
add_compile_definitions(OX_SINGLE_THREADED)
add_link_options(-Oz)

# The desktop's warnings in clang's spelling; EM_ASM's JavaScript names its arguments $0, $1.
function(ox_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow-uncaptured-local -Wno-unused-parameter
    -Wno-dollar-in-identifier-extension -Wno-gnu-zero-variadic-macro-arguments)
  if(OX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.cmake)

add_library(ox_web_libs INTERFACE)
target_include_directories(ox_web_libs SYSTEM INTERFACE ${OX_WEB_DEPS}/include ${OX_WEB_DEPS}/include/SDL2
  ${OX_WEB_DEPS}/include/freetype2
  ${OX_WEB_DEPS}/include/minizip ${OX_WEB_HEADERS} ${OX_JNI_HEADERS})
target_link_libraries(ox_web_libs INTERFACE
  ${OX_WEB_DEPS}/lib/libSDL2_mixer.a ${OX_WEB_DEPS}/lib/libSDL2.a
  ${OX_WEB_DEPS}/lib/libfreetype.a ${OX_WEB_DEPS}/lib/libpng16.a ${OX_WEB_DEPS}/lib/libminizip.a
  ${OX_WEB_DEPS}/lib/libz.a)

# The engine's targets as the desktop has them, each built for the browser; the web
# backend is the SDL2 backend with the page's differences.
set(OX_ENGINE ${CMAKE_SOURCE_DIR}/engine)
add_library(oxdurable STATIC ${OX_ENGINE}/durable/DurableFile.cpp)
target_include_directories(oxdurable PUBLIC ${OX_ENGINE}/include)
ox_warnings(oxdurable)

file(GLOB OX_WEB_CORE_SOURCES CONFIGURE_DEPENDS ${OX_ENGINE}/src/*.cpp)
add_library(oxengine STATIC ${OX_WEB_CORE_SOURCES})
target_include_directories(oxengine PUBLIC ${OX_ENGINE}/include PRIVATE ${OX_ENGINE}/src)
target_link_libraries(oxengine PUBLIC ox_web_libs oxdurable)
ox_warnings(oxengine)

file(GLOB OX_WEB_RENDER_SOURCES CONFIGURE_DEPENDS ${OX_ENGINE}/render/*.cpp)
add_library(oxrender STATIC ${OX_WEB_RENDER_SOURCES})
target_include_directories(oxrender PUBLIC ${OX_ENGINE}/render/include PRIVATE ${OX_ENGINE})
target_link_libraries(oxrender PUBLIC oxengine)
ox_warnings(oxrender)

file(GLOB OX_WEB_JNI_SOURCES CONFIGURE_DEPENDS ${OX_ENGINE}/jni/*.cpp)
add_library(oxjni STATIC ${OX_WEB_JNI_SOURCES})
target_include_directories(oxjni PUBLIC ${OX_ENGINE}/jni/include)
target_link_libraries(oxjni PUBLIC ox_web_libs)
ox_warnings(oxjni)

file(GLOB OX_WEB_BACKEND_SOURCES CONFIGURE_DEPENDS ${OX_ENGINE}/backend/headless/*.cpp
  ${OX_ENGINE}/backend/sdl/*.cpp ${OX_ENGINE}/backend/web/*.cpp)
add_library(oxweb STATIC ${OX_WEB_BACKEND_SOURCES})
target_include_directories(oxweb PUBLIC ${OX_ENGINE}/backend/headless/include ${OX_ENGINE}/backend/sdl/include
  ${OX_ENGINE}/backend/web/include)
target_link_libraries(oxweb PUBLIC oxengine oxrender)
ox_warnings(oxweb)

file(GLOB_RECURSE OX_WEB_GPG_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sdk/gpg/src/*.cpp)
add_library(gpg STATIC ${OX_WEB_GPG_SOURCES})
target_include_directories(gpg PUBLIC ${CMAKE_SOURCE_DIR}/sdk/gpg/include)
target_link_libraries(gpg PUBLIC ox_web_libs oxdurable)
ox_warnings(gpg)

file(GLOB_RECURSE OX_WEB_GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
add_library(blocks_lib STATIC ${OX_WEB_GAME_SOURCES})
target_include_directories(blocks_lib PUBLIC ${CMAKE_SOURCE_DIR}/src ${OX_GENERATED_DIR})
target_link_libraries(blocks_lib PUBLIC oxengine gpg oxjni)
ox_warnings(blocks_lib)

# The page: the web entry point with the launcher's state dump (the same code as the
# scripted mode's `dump`), the assets preloaded into the in-memory file system: those the
# game loads, and no more (not the desktop's or the site's icons, not the licence texts,
# the one font file once: the page links the engine's system font to it), with the
# pictures as palette PNGs (tools/build-web-assets.py; assets/ itself is not changed).
set(OX_WEB_SHELL ${CMAKE_SOURCE_DIR}/web/shell.html)
set(OX_WEB_PAGE ${CMAKE_BINARY_DIR}/page)
set(OX_ASSETS ${CMAKE_SOURCE_DIR}/assets)
set(OX_WEB_ASSETS ${CMAKE_BINARY_DIR}/web-assets)
file(GLOB_RECURSE OX_WEB_ASSET_FILES CONFIGURE_DEPENDS ${OX_ASSETS}/*)
add_custom_command(OUTPUT ${OX_WEB_ASSETS}.made.json
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/build-web-assets.py ${OX_ASSETS} ${OX_WEB_ASSETS}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/build-web-assets.py ${OX_WEB_ASSET_FILES}
  VERBATIM)
add_custom_target(blocks_web_assets DEPENDS ${OX_WEB_ASSETS}.made.json)
add_executable(blocks_web ${CMAKE_SOURCE_DIR}/host/web/main.cpp ${CMAKE_SOURCE_DIR}/host/desktop/StateDump.cpp
  ${CMAKE_SOURCE_DIR}/host/desktop/CallJournal.cpp ${CMAKE_SOURCE_DIR}/host/desktop/GameAccess.cpp
  ${CMAKE_SOURCE_DIR}/host/desktop/TextNumbers.cpp ${CMAKE_SOURCE_DIR}/host/desktop/SceneNodes.cpp
  ${CMAKE_SOURCE_DIR}/host/desktop/AppLaunch.cpp)
target_include_directories(blocks_web PRIVATE ${CMAKE_SOURCE_DIR}/host/desktop)
target_link_libraries(blocks_web PRIVATE blocks_lib oxweb -lidbfs.js)
set_target_properties(blocks_web PROPERTIES OUTPUT_NAME index SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${OX_WEB_PAGE}
  LINK_DEPENDS "${OX_WEB_SHELL};${CMAKE_SOURCE_DIR}/web/storage.js;${CMAKE_SOURCE_DIR}/web/page.js;${OX_WEB_ASSETS}.made.json")
add_dependencies(blocks_web blocks_web_assets)
target_link_options(blocks_web PRIVATE
  --shell-file ${OX_WEB_SHELL} "SHELL:--post-js ${CMAKE_SOURCE_DIR}/web/storage.js" "SHELL:--post-js ${CMAKE_SOURCE_DIR}/web/page.js"
  --preload-file ${OX_WEB_ASSETS}@/assets
  -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  # The renderer needs no WebGL extension: asking the browser for every one it has
  # costs the start a good part of the context's making.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  "-sEXPORTED_FUNCTIONS=_main,_oxbowDumpJson,_oxbowFlushSettings,_oxbowFrameStats,_oxbowPieceDrag,_oxbowPageHidden,_free"
  "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
  # SDL2's audio calls the functions listed there: the first key, click or touch on the
  # page resumes the audio the browser holds suspended until then. (A file, because
  # their names start with $, which CMake's link step would double.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-library-funcs.json)
ox_warnings(blocks_web)

# The site (the page with content-hashed file names, its manifest, icons and service
# worker, and compressed copies) in a folder of its own, which is all that a server
# needs to serve.
set(OX_WEB_SITE ${CMAKE_BINARY_DIR}/site)
add_custom_command(OUTPUT ${OX_WEB_SITE}/index.html
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/build-web-site.py ${OX_WEB_PAGE} ${OX_WEB_SITE} ${OX_ASSETS}
    ${CMAKE_SOURCE_DIR}/web
  DEPENDS blocks_web ${CMAKE_SOURCE_DIR}/tools/build-web-site.py ${CMAKE_SOURCE_DIR}/web/sw.js ${OX_WEB_ASSET_FILES}
  VERBATIM)
add_custom_target(blocks_web_site ALL DEPENDS ${OX_WEB_SITE}/index.html)
