# The browser build (emscripten). The libraries come from the folder tools/web/build-libs fills
# from Debian's source packages; this file makes the targets the native build gets from
# find_package, under the same names, so that no target_link_libraries changes. Included from
# the top-level CMakeLists.txt instead of cmake/jni.cmake (there is no JVM in a browser).

# The folder build-libs prints (named by the source versions and the script), unless given.
set(CHRONOTAP_WEB_PREFIX "$ENV{CHRONOTAP_WEB_PREFIX}" CACHE PATH
  "Folder of the browser build's libraries (empty: the one tools/web/build-libs makes)")
set(chronotap_build_libs ${PROJECT_SOURCE_DIR}/tools/web/build-libs)
if(CHRONOTAP_WEB_PREFIX)
  set(chronotap_web_prefix ${CHRONOTAP_WEB_PREFIX})
else()
  execute_process(COMMAND ${chronotap_build_libs} --print-prefix
    OUTPUT_VARIABLE chronotap_web_prefix ERROR_VARIABLE build_libs_error
    RESULT_VARIABLE build_libs_result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT build_libs_result EQUAL 0)
    message(FATAL_ERROR "tools/web/build-libs --print-prefix failed: ${build_libs_error}")
  endif()
  # A changed script names another folder.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${chronotap_build_libs})
endif()
if(NOT IS_DIRECTORY ${chronotap_web_prefix})
  message(FATAL_ERROR "The browser build's libraries are not built (${chronotap_web_prefix}): "
    "run tools/install-deps.sh --web")
endif()
message(STATUS "Browser build libraries: ${chronotap_web_prefix}")
# Another folder (new source versions): forget what the find calls cached from the old one.
if(DEFINED CACHE{CHRONOTAP_WEB_PREFIX_USED}
    AND NOT CHRONOTAP_WEB_PREFIX_USED STREQUAL chronotap_web_prefix)
  get_property(cache_variables DIRECTORY PROPERTY CACHE_VARIABLES)
  foreach(variable IN LISTS cache_variables)
    get_property(value CACHE ${variable} PROPERTY VALUE)
    string(FIND "${value}" "${CHRONOTAP_WEB_PREFIX_USED}/" inside)
    if(NOT variable MATCHES "^CHRONOTAP_WEB_PREFIX"
        AND (value STREQUAL CHRONOTAP_WEB_PREFIX_USED OR inside GREATER_EQUAL 0))
      unset(${variable} CACHE)
    endif()
  endforeach()
endif()
set(CHRONOTAP_WEB_PREFIX_USED ${chronotap_web_prefix} CACHE INTERNAL "")

# Searched before emscripten's sysroot, whose SDL2 config is the port that downloads SDL.
list(PREPEND CMAKE_FIND_ROOT_PATH ${chronotap_web_prefix})
list(PREPEND CMAKE_PREFIX_PATH ${chronotap_web_prefix})

# The prefix's include/ stands where /usr/include does natively: headers that sit there
# (sqlite3.h, pugixml.hpp, nlohmann/) are found without their target, as on Debian; SDL's and
# jni.h are in folders of their own, there as here.
foreach(lang C CXX)
  set(CMAKE_${lang}_STANDARD_INCLUDE_DIRECTORIES ${chronotap_web_prefix}/include)
endforeach()

# Exceptions are off by default in emscripten (a throw aborts); the libraries have them on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Everything is linked statically into one module.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

# Debian's emcc runs node scripts that need Debian's node modules (acorn) when it links.
set(chronotap_node_path "$ENV{NODE_PATH}")
if(NOT chronotap_node_path)
  foreach(dir /usr/share/nodejs /usr/lib/nodejs)
    if(EXISTS ${dir}/acorn)
      set(chronotap_node_path ${dir})
      break()
    endif()
  endforeach()
endif()
set(ENV{NODE_PATH} "${chronotap_node_path}")
foreach(lang C CXX)
  set(CMAKE_${lang}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${chronotap_node_path})
endforeach()

find_package(SDL2 REQUIRED CONFIG PATHS ${chronotap_web_prefix} NO_DEFAULT_PATH)
find_package(SDL2_image REQUIRED CONFIG PATHS ${chronotap_web_prefix} NO_DEFAULT_PATH)
find_package(ZLIB REQUIRED)
find_package(Freetype REQUIRED)
find_package(SDL2_ttf REQUIRED CONFIG PATHS ${chronotap_web_prefix} NO_DEFAULT_PATH)
find_package(mpg123 REQUIRED CONFIG PATHS ${chronotap_web_prefix} NO_DEFAULT_PATH)
# SDL2_mixer's config looks for this name; it is mpg123's own library.
add_library(MPG123::mpg123 INTERFACE IMPORTED)
target_link_libraries(MPG123::mpg123 INTERFACE MPG123::libmpg123)
find_package(SDL2_mixer REQUIRED CONFIG PATHS ${chronotap_web_prefix} NO_DEFAULT_PATH)
find_package(SQLite3 REQUIRED)
find_package(pugixml REQUIRED CONFIG PATHS ${chronotap_web_prefix} NO_DEFAULT_PATH)
find_package(nlohmann_json REQUIRED CONFIG PATHS ${chronotap_web_prefix} NO_DEFAULT_PATH)

# A static freetype needs zlib, which CMake's FindFreetype does not add.
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

# The native build's names. Static builds export only X::X-static (SDL2's config adds SDL2::SDL2).
foreach(name SDL2_image SDL2_ttf SDL2_mixer)
  add_library(${name}::${name} INTERFACE IMPORTED)
  target_link_libraries(${name}::${name} INTERFACE ${name}::${name}-static)
endforeach()
add_library(PkgConfig::MPG123 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::MPG123 INTERFACE MPG123::libmpg123)
# No threads: they need SharedArrayBuffer, which needs cross-origin isolation headers a plain
# static host does not send.
add_library(Threads::Threads INTERFACE IMPORTED)

# jni.h alone (Android's, from Debian): the game's start hook is declared with JNI types.
add_library(chronotap_jni_headers INTERFACE)
target_include_directories(chronotap_jni_headers SYSTEM INTERFACE
  ${chronotap_web_prefix}/include/jni)

# What the page's executable links with, besides the libraries: SDL's audio calls two JS
# library functions without declaring them (named in a file: Ninja command lines get a '$' in
# a link option escaped twice); the page may be an .html (kept readable at -O1 and above);
# memory grows with the pictures decoded.
set(chronotap_web_library_funcs ${CMAKE_BINARY_DIR}/chronotap_web_library_funcs.txt)
file(CONFIGURE OUTPUT ${chronotap_web_library_funcs}
  CONTENT "$autoResumeAudioContext\n$dynCall\n" @ONLY)
add_library(chronotap_web_link INTERFACE)
target_link_options(chronotap_web_link INTERFACE
  -fexceptions
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${chronotap_web_library_funcs}
  -sERROR_ON_UNDEFINED_SYMBOLS=1
  -sALLOW_MEMORY_GROWTH=1
  -sMINIFY_HTML=0)
