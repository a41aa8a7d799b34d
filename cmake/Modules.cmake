# One static library per source folder; tests mirror the tree.
#
#   bex_module(<target> <folder under src> DEPS <targets...>)
#     Builds src/<folder>/*.cpp into <target>. A folder without sources yet becomes an
#     INTERFACE target, so dependants can already name it.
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
target_include_directories(bex_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
if(BEXMOOR_SANITIZE)
  target_compile_options(bex_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(bex_options INTERFACE -fsanitize=address,undefined)
endif()
target_link_options(bex_options INTERFACE -rdynamic)

function(bex_module target folder)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  if(_src)
    add_library(${target} STATIC ${_src})
    target_link_libraries(${target} PUBLIC bex_options ${M_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE bex_options ${M_DEPS})
  endif()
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
