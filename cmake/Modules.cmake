# One static library per source folder; tests mirror the tree.
#
#   bex_module(<target> <folder under src> DEPS <targets...>)
#     Builds src/<folder>/*.cpp into <target> (in the browser build, src/<folder>/web/<Name>.cpp
#     takes the place of src/<folder>/<Name>.cpp). A folder without sources yet becomes an
#     INTERFACE target, so dependants can already name it. The target sees only its own headers and
#     the public headers of its dependencies: src/<folder>/*.h is its face, src/<folder>/internal/*.h
#     its back room (see bex_include_root), so an include of a module it does not depend on, or of
#     another module's internal header, fails to compile.
#   bex_tests(<target> <folder under tests> LABEL <label> DEPS <targets...>)
#     Builds tests/<folder>/*.cpp into test_<target>, registered per test case with ctest
#     and labelled <label> and <target>. The tests see the module's internal headers too.

set(BEX_WARNINGS -Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports false positives inside libstdc++'s string and vector code at -O2/-O3
  # (GCC bugs 105329, 105651, 106199); they say nothing about our code.
  list(APPEND BEX_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()
if(BEXMOOR_WERROR)
  list(APPEND BEX_WARNINGS -Werror)
endif()

add_library(bex_options INTERFACE)
target_compile_options(bex_options INTERFACE ${BEX_WARNINGS})
if(BEXMOOR_SANITIZE)
  target_compile_options(bex_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(bex_options INTERFACE -fsanitize=address,undefined)
endif()
target_link_options(bex_options INTERFACE -rdynamic)

# Precompiled headers: what most units include and nothing of ours changes, so touching a header of
# the project never rebuilds them. Three are built per tree (libraries, tests, benchmarks: a GCC
# precompiled header of these is about 140 MB, so one per target would take gigabytes) and every
# target of a kind reuses its kind's; the targets of a kind share their compile options. The header
# check compiles without them, so a header that forgets an include still fails there.
set(BEX_PCH_HEADERS <algorithm> <chrono> <cstdint> <functional> <map> <memory> <optional> <string>
                    <string_view> <unordered_map> <utility> <vector> <glm/glm.hpp> <glm/gtc/quaternion.hpp>)
if(BEXMOOR_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # ccache caches units that use a precompiled header when GCC names it in the preprocessed text.
  target_compile_options(bex_options INTERFACE -fpch-preprocess)
endif()
# bex_precompile(<target> <kind> [extra headers]): <kind> is lib, test or bench; the first target
# of a kind is its anchor (it builds the header), the others reuse it.
function(bex_precompile target kind)
  if(NOT BEXMOOR_PCH)
    return()
  endif()
  set(_anchor bex_pch_anchor_${kind})
  if(NOT TARGET ${_anchor})
    file(WRITE ${PROJECT_BINARY_DIR}/pch/${kind}.cpp "// The ${kind} targets' precompiled header is built here.\n")
    add_library(${_anchor} OBJECT ${PROJECT_BINARY_DIR}/pch/${kind}.cpp)
    target_link_libraries(${_anchor} PRIVATE bex_options bex_glm ${ARGN})
    set(_headers ${BEX_PCH_HEADERS})
    get_property(_extra GLOBAL PROPERTY BEX_PCH_EXTRA_${kind})
    target_precompile_headers(${_anchor} PRIVATE ${_headers} ${_extra})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_anchor})
endfunction()
set_property(GLOBAL PROPERTY BEX_PCH_EXTRA_test <gtest/gtest.h> <gmock/gmock.h>)
set_property(GLOBAL PROPERTY BEX_PCH_EXTRA_bench <benchmark/benchmark.h>)

# A module's face and its back room. Its public headers (src/<folder>/*.h) are linked one by one into
# <binary>/include-roots/<target>/<folder>/, the root every dependant sees; its internal headers
# (src/<folder>/internal/*.h, and its browser flavours' src/<folder>/web/*.h) are reachable only through
# <binary>/include-internal/<target>, which the module itself and its tests see. So an include of another module's internal header, or of a module
# that is not declared, fails to compile. Sets <out_var> to the public root and <out_var>_INTERNAL to
# the internal one.
function(bex_include_root target folder out_var)
  set(_root ${PROJECT_BINARY_DIR}/include-roots/${target})
  set(_face ${_root}/${folder})
  if(IS_SYMLINK ${_face})
    file(REMOVE ${_face})  # a tree configured before the split linked the whole folder
  endif()
  file(MAKE_DIRECTORY ${_face})
  file(GLOB _headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  file(GLOB _linked LIST_DIRECTORIES false ${_face}/*.h)
  foreach(_old ${_linked})
    get_filename_component(_name ${_old} NAME)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${folder}/${_name})
      file(REMOVE ${_old})  # a header that moved or went away
    endif()
  endforeach()
  foreach(_h ${_headers})
    get_filename_component(_name ${_h} NAME)
    if(NOT IS_SYMLINK ${_face}/${_name})
      file(CREATE_LINK ${_h} ${_face}/${_name} SYMBOLIC)
    endif()
  endforeach()
  set(_back ${PROJECT_BINARY_DIR}/include-internal/${target})
  file(MAKE_DIRECTORY ${_back}/${folder})
  # The browser flavours' own headers (src/<folder>/web/*.h) are the module's business too.
  foreach(_sub internal web)
    if(NOT IS_SYMLINK ${_back}/${folder}/${_sub})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder}/${_sub} ${_back}/${folder}/${_sub} SYMBOLIC)
    endif()
  endforeach()
  set(${out_var} ${_root} PARENT_SCOPE)
  set(${out_var}_INTERNAL ${_back} PARENT_SCOPE)
endfunction()

function(bex_module target folder)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  if(BEXMOOR_WEB)
    # The browser flavour: src/<folder>/web/<Name>.cpp replaces src/<folder>/<Name>.cpp.
    file(GLOB _web CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/web/*.cpp)
    foreach(_w ${_web})
      get_filename_component(_name ${_w} NAME)
      list(REMOVE_ITEM _src ${PROJECT_SOURCE_DIR}/src/${folder}/${_name})
    endforeach()
    list(APPEND _src ${_web})
  endif()
  bex_include_root(${target} ${folder} _root)
  set_property(GLOBAL PROPERTY BEX_INTERNAL_ROOT_${target} ${_root_INTERNAL})
  if(_src)
    add_library(${target} STATIC ${_src})
    target_link_libraries(${target} PUBLIC bex_options ${M_DEPS})
    target_include_directories(${target} PUBLIC ${_root} PRIVATE ${_root_INTERNAL})
    bex_precompile(${target} lib)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE bex_options ${M_DEPS})
    target_include_directories(${target} INTERFACE ${_root})
  endif()
  if(BEXMOOR_CHECK_HEADERS)
    bex_header_check(${target} ${folder})
  endif()
endfunction()

# The internal include root of a module's target (for its tests and benchmarks), or "".
function(bex_internal_root target out_var)
  get_property(_r GLOBAL PROPERTY BEX_INTERNAL_ROOT_${target})
  set(${out_var} "${_r}" PARENT_SCOPE)
endfunction()

# Compiles every header of the folder on its own (twice in one file, so a missing include guard
# shows too): a header that leans on what its includer happened to include first fails here.
function(bex_header_check target folder)
  file(GLOB _headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h
                                      ${PROJECT_SOURCE_DIR}/src/${folder}/internal/*.h)
  if(NOT _headers)
    return()
  endif()
  set(_units)
  foreach(_h ${_headers})
    file(RELATIVE_PATH _name ${PROJECT_SOURCE_DIR}/src/${folder} ${_h})
    set(_unit ${PROJECT_BINARY_DIR}/header-check/${folder}/${_name}.cpp)
    set(_text "#include \"${folder}/${_name}\"\n#include \"${folder}/${_name}\"\n")
    if(EXISTS ${_unit})
      file(READ ${_unit} _old)
    else()
      set(_old "")
    endif()
    if(NOT _old STREQUAL _text)
      file(WRITE ${_unit} "${_text}")
    endif()
    list(APPEND _units ${_unit})
  endforeach()
  add_library(${target}_headers OBJECT ${_units})
  target_link_libraries(${target}_headers PRIVATE ${target})
  set_target_properties(${target}_headers PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
  bex_internal_root(${target} _back)
  target_include_directories(${target}_headers PRIVATE ${_back})
endfunction()

include(GoogleTest)
function(bex_tests target folder)
  cmake_parse_arguments(T "" "LABEL" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(test_${target} ${_src})
  target_link_libraries(test_${target} PRIVATE ${target} bex_test_support ${T_DEPS} GTest::gmock GTest::gtest_main)
  # A module's tests may look at its internals.
  bex_internal_root(${target} _back)
  target_include_directories(test_${target} PRIVATE ${_back})
  bex_precompile(test_${target} test GTest::gmock GTest::gtest)
  gtest_discover_tests(test_${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABEL};${target}" TIMEOUT 300
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()
