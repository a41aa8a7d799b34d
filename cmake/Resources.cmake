# Build facts for the engine's platform layer and the resources the build generates.
#
#   build/generated/resources/BuildInfo.json        the build description (rewritten on every build)
#   build/generated/resources/UsedPacketsDump.txt   versions of the libraries the game links
#   build/content -> <source>/content               so the executable finds content/resources
#
# engine::Resources looks for "content/resources" and "generated/resources" up from the
# executable's folder, so every program of the build tree finds both.

set(BEXMOOR_BUNDLE_IDENTIFIER "com.kavu.bexmoor" CACHE STRING "Bundle identifier of the app")
set(BEXMOOR_MILESTONE "Prototype" CACHE STRING "Milestone code name written into BuildInfo")
set(BEX_GENERATED_RESOURCES ${PROJECT_BINARY_DIR}/generated/resources)
file(MAKE_DIRECTORY ${BEX_GENERATED_RESOURCES})

if(NOT EXISTS ${PROJECT_BINARY_DIR}/content AND NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/content ${PROJECT_BINARY_DIR}/content SYMBOLIC)
endif()

# The facts Application reports.
if(BEXMOOR_DEVELOPMENT_BUILD)
  set(_bex_dev 1)
else()
  set(_bex_dev 0)
endif()
target_compile_definitions(engine_platform PRIVATE
  BEXMOOR_VERSION="${PROJECT_VERSION}"
  BEXMOOR_DEVELOPMENT_BUILD=${_bex_dev})

# The defines that describe this build, as BuildInfo lists them.
set(_bex_defines "BUILD_TYPE_${CMAKE_BUILD_TYPE}")
string(TOUPPER "${_bex_defines}" _bex_defines)
if(BEXMOOR_DEVELOPMENT_BUILD)
  list(APPEND _bex_defines "BEXMOOR_DEVELOPMENT_BUILD")
endif()
if(BEXMOOR_SANITIZE)
  list(APPEND _bex_defines "BEXMOOR_SANITIZE")
endif()
list(APPEND _bex_defines "PLATFORM_${CMAKE_SYSTEM_NAME}")
string(TOUPPER "${_bex_defines}" _bex_defines)

find_package(Git QUIET)
add_custom_target(bex_build_info ALL
  COMMAND ${CMAKE_COMMAND}
    -DOUTPUT=${BEX_GENERATED_RESOURCES}/BuildInfo.json
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DGIT_EXECUTABLE=${GIT_EXECUTABLE}
    -DBUNDLE_IDENTIFIER=${BEXMOOR_BUNDLE_IDENTIFIER}
    -DBUNDLE_VERSION=${PROJECT_VERSION}
    -DMILESTONE=${BEXMOOR_MILESTONE}
    "-DDEFINES=${_bex_defines}"
    -P ${PROJECT_SOURCE_DIR}/cmake/WriteBuildInfo.cmake
  BYPRODUCTS ${BEX_GENERATED_RESOURCES}/BuildInfo.json
  COMMENT "Writing BuildInfo"
  VERBATIM)

# Library versions, for the remote error log's reports.
set(_bex_packets "")
foreach(_pair
    "SQLite:${SQLite3_VERSION}" "libcurl:${CURL_VERSION_STRING}" "nlohmann_json:${nlohmann_json_VERSION}"
    "fmt:${fmt_VERSION}" "SDL2:${SDL2_VERSION}" "Bullet:${BULLET_VERSION}" "PCRE2:${PCRE2_VERSION}"
    "libepoxy:${EPOXY_VERSION}" "stb:${STB_VERSION}" "GLM:system" "CLI11:${CLI11_VERSION}"
    "compiler:${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
  string(REPLACE ":" ";" _kv "${_pair}")
  list(GET _kv 0 _name)
  list(LENGTH _kv _n)
  if(_n GREATER 1)
    list(GET _kv 1 _version)
  else()
    set(_version "unknown")
  endif()
  if(_version STREQUAL "")
    set(_version "unknown")
  endif()
  string(APPEND _bex_packets "${_name} ${_version}\n")
endforeach()
file(CONFIGURE OUTPUT ${BEX_GENERATED_RESOURCES}/UsedPacketsDump.txt CONTENT "${_bex_packets}")

# Programs that read resources at run time find BuildInfo built before them.
add_dependencies(engine_platform bex_build_info)
if(TARGET test_engine_platform)
  target_compile_definitions(test_engine_platform PRIVATE
    BEXMOOR_TEST_PROJECT_VERSION="${PROJECT_VERSION}" BEXMOOR_TEST_DEVELOPMENT_BUILD=${_bex_dev})
endif()
if(TARGET test_bexmoor_progress)
  target_compile_definitions(test_bexmoor_progress PRIVATE BEXMOOR_TEST_PROJECT_VERSION="${PROJECT_VERSION}")
endif()
