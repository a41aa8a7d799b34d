# One static library per source folder; tests mirror the tree.
#
#   bex_module(<target> <folder under src> DEPS <targets...>)
#     Builds src/<folder>/*.cpp into <target> (in the browser build, src/<folder>/web/<Name>.cpp
#     takes the place of src/<folder>/<Name>.cpp). A folder without sources yet becomes an
#     INTERFACE target, so dependants can already name it. The target sees only its own headers and
#     those of its dependencies: its include root holds a link to its folder alone, so an include of a
#     module it does not depend on fails to compile.
#   bex_tests(<target> <folder under tests> LABEL <label> DEPS <targets...>)
#     Builds tests/<folder>/*.cpp into test_<target>, registered per test case with ctest
#     and labelled <label> and <target>.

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

# Makes <binary>/include-roots/<target>/<folder> a link to src/<folder> and returns the root.
function(bex_include_root target folder out_var)
  set(_root ${PROJECT_BINARY_DIR}/include-roots/${target})
  get_filename_component(_parent ${_root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  if(NOT IS_SYMLINK ${_root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${_root}/${folder} SYMBOLIC)
  endif()
  set(${out_var} ${_root} PARENT_SCOPE)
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
  if(_src)
    add_library(${target} STATIC ${_src})
    target_link_libraries(${target} PUBLIC bex_options ${M_DEPS})
    target_include_directories(${target} PUBLIC ${_root})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE bex_options ${M_DEPS})
    target_include_directories(${target} INTERFACE ${_root})
  endif()
  if(BEXMOOR_CHECK_HEADERS)
    bex_header_check(${target} ${folder})
  endif()
endfunction()

# Compiles every header of the folder on its own (twice in one file, so a missing include guard
# shows too): a header that leans on what its includer happened to include first fails here.
function(bex_header_check target folder)
  file(GLOB _headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  if(NOT _headers)
    return()
  endif()
  set(_units)
  foreach(_h ${_headers})
    get_filename_component(_name ${_h} NAME)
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
  gtest_discover_tests(test_${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABEL};${target}" TIMEOUT 300
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()
