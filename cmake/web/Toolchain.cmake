# The browser build: emscripten's toolchain, with the libraries scripts/setup-web.sh built into
# build-web/deps (BEXMOOR_WEB_DEPS). Used by ./build-web.sh; never by the desktop build.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(BEXMOOR_WEB ON CACHE BOOL "Browser build" FORCE)
if(NOT BEXMOOR_WEB_DEPS)
  get_filename_component(BEXMOOR_WEB_DEPS ${CMAKE_CURRENT_LIST_DIR}/../../build-web/deps ABSOLUTE)
endif()
set(BEXMOOR_WEB_DEPS ${BEXMOOR_WEB_DEPS} CACHE PATH "Libraries built for the browser")
# Exceptions are part of the code base's error model; emscripten turns them off by default.
set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
