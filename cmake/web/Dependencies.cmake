# The browser build's libraries: the same targets cmake/Dependencies.cmake finds on the desktop,
# made from the static libraries and header folders in BEXMOOR_WEB_DEPS. No host folder
# (/usr/include, /usr/lib) is ever on these paths. SDL2_DIR is not used: emscripten's sysroot has
# an sdl2-config.cmake that switches on its download-only SDL2 port.
set(_deps ${BEXMOOR_WEB_DEPS})
if(NOT EXISTS ${_deps}/lib/libSDL2.a)
  message(FATAL_ERROR "no browser libraries in ${_deps}: run scripts/setup-web.sh first")
endif()

function(bex_web_library target)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;DEFINES;LINK_OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(_files)
  foreach(_l ${L_LIBS})
    list(APPEND _files ${_deps}/lib/lib${_l}.a)
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${L_INCLUDES}"
    INTERFACE_COMPILE_DEFINITIONS "${L_DEFINES}"
    INTERFACE_LINK_LIBRARIES "${_files}"
    INTERFACE_LINK_OPTIONS "${L_LINK_OPTIONS}")
endfunction()

# clang 14 warns that its <experimental/coroutine> support is going away (framework/tasks/Coroutine.h
# picks <coroutine> as soon as the library has it).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)  # single-threaded in the browser
bex_web_library(SDL2::SDL2 LIBS SDL2 INCLUDES ${_deps}/include/SDL2
                LINK_OPTIONS @${_deps}/link-funcs.txt)
bex_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath INCLUDES ${_deps}/include/bullet)
bex_web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES ${_deps}/include/sqlite)
bex_web_library(PkgConfig::PCRE2 LIBS pcre2-8 INCLUDES ${_deps}/include/pcre2 DEFINES PCRE2_STATIC)
bex_web_library(fmt::fmt LIBS fmt INCLUDES ${_deps}/include/fmt-root)
bex_web_library(nlohmann_json::nlohmann_json INCLUDES ${_deps}/include/nlohmann-root)
bex_web_library(PkgConfig::STB LIBS stb INCLUDES ${_deps}/include/stb)
bex_web_library(CLI11::CLI11 INCLUDES ${_deps}/include/CLI-root)
# The desktop's GL loader and network libraries have no browser build: the web flavour of the
# platform layer uses GL ES 3 headers and the browser's fetch. Until that flavour exists, the files
# that include them fail to compile (build-web.sh lists them).
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
add_library(CURL::libcurl INTERFACE IMPORTED GLOBAL)
add_library(OpenSSL::Crypto INTERFACE IMPORTED GLOBAL)

add_library(bex_glm INTERFACE)
target_include_directories(bex_glm SYSTEM INTERFACE ${_deps}/include/glm-root)
target_compile_definitions(bex_glm INTERFACE GLM_FORCE_LEFT_HANDED GLM_ENABLE_EXPERIMENTAL)

# Versions for the build's library list (the Debian source packages scripts/setup-web.sh builds).
set(SQLite3_VERSION 3.40.1)
set(SDL2_VERSION 2.26.5)
set(BULLET_VERSION 3.24)
set(PCRE2_VERSION 10.42)
set(fmt_VERSION 9.1.0)
set(STB_VERSION system)
set(CURL_VERSION_STRING "none (browser fetch)")
set(EPOXY_VERSION "none (GL ES 3)")
file(STRINGS ${_deps}/include/nlohmann-root/nlohmann/json.hpp _nl REGEX "define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) ")
string(REGEX REPLACE "[^0-9;]" "" _nl "${_nl}")
list(JOIN _nl "." nlohmann_json_VERSION)
