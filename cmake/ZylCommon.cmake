# Build-wide settings and the helpers every folder uses to declare its
# deliverables and tests.

option(ZYL_BUILD_TESTS "Build the tests" ON)
option(ZYL_BUILD_BENCHMARKS "Build the benchmarks" ON)
set(ZYL_SANITIZE "" CACHE STRING "Sanitizer to build with (address), empty for none")

find_program(ZYL_CCACHE ccache)
if(ZYL_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${ZYL_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${ZYL_CCACHE}")
endif()

# Programs and linked libraries share one folder and find each other through
# $ORIGIN; plug-ins live in sub-folders and look one level up.
set(ZYL_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${ZYL_BIN_DIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${ZYL_BIN_DIR}")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN")
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET default)

add_compile_options(-Wall -Wextra -Wpedantic -Wno-unused-parameter)
add_link_options(-Wl,--no-undefined)

if(ZYL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
elseif(ZYL_SANITIZE)
  message(FATAL_ERROR "ZYL_SANITIZE: unknown sanitizer '${ZYL_SANITIZE}'")
endif()

if(ZYL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ZYL_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

set(ZYL_TEST_OUTPUT_DIR "${CMAKE_BINARY_DIR}/tests")
set_property(GLOBAL PROPERTY ZYL_ASAN_TESTS "")

# zyl_library(name SHARED|STATIC SOURCES ... [LIBS ...] [PUBLIC_LIBS ...])
# A deliverable library: stamped with the suite's version record.
function(zyl_library name kind)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} PUBLIC ${A_PUBLIC_LIBS})
  if(kind STREQUAL "SHARED")
    zyl_stamp_version(${name})
  endif()
endfunction()

# zyl_plugin(name FOLDER connecteurs|modules|filtres SOURCES ... [LIBS ...])
# A plug-in: a module library without the "lib" prefix, in its folder,
# finding the suite's libraries one level up.
function(zyl_plugin name)
  cmake_parse_arguments(A "" "FOLDER" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "${ZYL_BIN_DIR}/${A_FOLDER}"
    BUILD_RPATH "$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN/..")
  zyl_stamp_version(${name})
endfunction()

# zyl_program(name SOURCES ... [LIBS ...])
function(zyl_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  zyl_stamp_version(${name})
endfunction()

# zyl_test(name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [NO_MAIN])
# One GoogleTest executable registered as one CTest test. Unless NO_MAIN is
# given it links the suite's test main, which gives every run its own home,
# XDG folders and temporary folder, and the Paris time zone.
function(zyl_test name)
  if(NOT ZYL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "NO_MAIN" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_NO_MAIN)
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} zyltest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZYL_TEST_OUTPUT_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set(env
    "TZ=Europe/Paris"
    "QT_QPA_PLATFORM=offscreen"
    "ZYL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "ZYL_BIN_DIR=${ZYL_BIN_DIR}"
    ${A_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
    if("asan" IN_LIST A_LABELS)
      set_property(GLOBAL APPEND PROPERTY ZYL_ASAN_TESTS ${name})
    endif()
  endif()
endfunction()

# zyl_benchmark(name SOURCES ... [LIBS ...])
function(zyl_benchmark name)
  if(NOT ZYL_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/benchmarks")
  set_property(GLOBAL APPEND PROPERTY ZYL_BENCHMARKS ${name})
endfunction()

# Called once at the end of the top-level list: the target that builds only
# the tests of the sanitizer pass, and the one that builds every benchmark.
function(zyl_finish_test_groups)
  get_property(asan GLOBAL PROPERTY ZYL_ASAN_TESTS)
  add_custom_target(asan-tests)
  if(asan)
    add_dependencies(asan-tests ${asan})
  endif()
  get_property(benches GLOBAL PROPERTY ZYL_BENCHMARKS)
  add_custom_target(benchmarks)
  if(benches)
    add_dependencies(benchmarks ${benches})
  endif()
endfunction()
