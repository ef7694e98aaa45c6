# Build-wide settings and the helpers every folder uses to declare its
# deliverables and tests.

option(ZYL_BUILD_TESTS "Build the tests" ON)
option(ZYL_BUILD_BENCHMARKS "Build the benchmarks" ON)
# A tree of the fuzz targets alone (scripts/fuzz): clang with libFuzzer, and
# only the libraries the targets link.
option(ZYL_FUZZ "Build only the fuzz targets, with clang and libFuzzer" OFF)
if(ZYL_FUZZ)
  set(ZYL_BUILD_TESTS OFF)
  set(ZYL_BUILD_BENCHMARKS OFF)
endif()
# Debug trees are instrumented: the one tree that serves every test, in CI
# and at the desk, finds memory errors, leaks and undefined behaviour.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(_zyl_sanitize_default "address,undefined")
else()
  set(_zyl_sanitize_default "")
endif()
set(ZYL_SANITIZE "${_zyl_sanitize_default}" CACHE STRING
  "Sanitizers to build with (address, undefined, or both separated by a comma), empty for none")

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

# The npm package "codes-postaux" where scripts/setup keeps it
# (scripts/lib/villes.sh): $ZYL_CACHE, else $XDG_CACHE_HOME/zyl, else
# ~/.cache/zyl, read at configure time. The tests that take the whole French
# city list read its path from ZYL_CODES_POSTAUX and skip without it.
if(DEFINED ENV{ZYL_CACHE} AND NOT "$ENV{ZYL_CACHE}" STREQUAL "")
  set(_zyl_cache "$ENV{ZYL_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_zyl_cache "$ENV{XDG_CACHE_HOME}/zyl")
else()
  set(_zyl_cache "$ENV{HOME}/.cache/zyl")
endif()
set(ZYL_CODES_POSTAUX "${_zyl_cache}/codes-postaux-4.1.2.tgz")

add_compile_options(-Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(ZYL_FUZZ)
  # The libraries' instrumentation is resolved by the fuzz program, which
  # carries the sanitizer and libFuzzer run-times.
  add_compile_options(-fsanitize=fuzzer-no-link)
else()
  add_link_options(-Wl,--no-undefined)
endif()

# Debug information: "full" for the desk, "lines" (line tables and function
# names, what a sanitizer report or a backtrace needs) for throwaway trees
# such as CI's, which then compile about a tenth faster.
set(ZYL_DEBUG_INFO "full" CACHE STRING "Debug information of Debug trees: full or lines")
set_property(CACHE ZYL_DEBUG_INFO PROPERTY STRINGS full lines)
if(ZYL_DEBUG_INFO STREQUAL "lines")
  add_compile_options($<$<CONFIG:Debug>:-g1>)
elseif(NOT ZYL_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "ZYL_DEBUG_INFO: '${ZYL_DEBUG_INFO}' is neither full nor lines")
endif()

# gold (part of binutils) links the instrumented libraries and test programs
# in about half the processor time of the default linker. ZYL_LINKER empty
# keeps the compiler's default, which the fuzz tree keeps too.
set(ZYL_LINKER "gold" CACHE STRING "Linker passed to -fuse-ld, empty for the compiler's default")
if(ZYL_LINKER AND NOT ZYL_FUZZ)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${ZYL_LINKER}" ZYL_LINKER_${ZYL_LINKER}_OK)
  if(ZYL_LINKER_${ZYL_LINKER}_OK)
    add_link_options(-fuse-ld=${ZYL_LINKER})
  else()
    message(STATUS "The ${ZYL_LINKER} linker is missing: the compiler's default links")
  endif()
endif()

# Sanitizer findings stop the program (no recovery), so a test that trips
# one fails. Leaks that libraries keep for the whole process are named in
# cmake/sanitizers/lsan.supp; the tests' environment points the run-time at
# it. Tests that run with the system's font configuration add
# ${ZYL_FONTCONFIG_SYSTEME_ENV} to their ENV (see lsan-fontconfig-systeme.supp).
set(ZYL_SANITIZER_ENV "")
set(ZYL_FONTCONFIG_SYSTEME_ENV "")
if(ZYL_SANITIZE)
  string(REPLACE "," ";" _zyl_sanitizers "${ZYL_SANITIZE}")
  foreach(s IN LISTS _zyl_sanitizers)
    if(NOT s MATCHES "^(address|undefined)$")
      message(FATAL_ERROR "ZYL_SANITIZE: unknown sanitizer '${s}' (address, undefined)")
    endif()
  endforeach()
  list(JOIN _zyl_sanitizers "," _zyl_sanitize_flag)
  add_compile_options(-fsanitize=${_zyl_sanitize_flag} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_zyl_sanitize_flag})
  if("undefined" IN_LIST _zyl_sanitizers)
    # Not the dynamic-type check: it reads memory through a pipe the first
    # time it meets a type, so it reports every object as invalid in a
    # process that has no descriptor left (the process tests make such
    # processes on purpose), and without recovery no suppression applies.
    add_compile_options(-fno-sanitize=vptr)
  endif()
  set(_zyl_supp "${CMAKE_CURRENT_LIST_DIR}/sanitizers")
  if("address" IN_LIST _zyl_sanitizers)
    list(APPEND ZYL_SANITIZER_ENV
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
      "LSAN_OPTIONS=suppressions=${_zyl_supp}/lsan.supp:print_suppressions=0")
    set(ZYL_FONTCONFIG_SYSTEME_ENV
      "LSAN_OPTIONS=suppressions=${_zyl_supp}/lsan-fontconfig-systeme.supp:print_suppressions=0")
  endif()
  if("undefined" IN_LIST _zyl_sanitizers)
    list(APPEND ZYL_SANITIZER_ENV "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
endif()

if(ZYL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ZYL_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

set(ZYL_TEST_OUTPUT_DIR "${CMAKE_BINARY_DIR}/tests")
# Where every test's connections note the writes they send alone, for the
# suite's check of them (connectors/postgres/tests/CMakeLists.txt): the
# folder is emptied before the tests and read after them.
set(ZYL_ECRITURES_SEULES_DIR "${CMAKE_BINARY_DIR}/ecritures-seules")
set_property(GLOBAL PROPERTY ZYL_ASAN_TESTS "")
set_property(GLOBAL PROPERTY ZYL_TESTS "")
set_property(GLOBAL PROPERTY ZYL_TEST_PROGRAMS "")
set_property(GLOBAL PROPERTY ZYL_TEST_NOMS "")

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

# The programs and the benchmarks allocate through mimalloc (Debian's
# libmimalloc-dev), an allocator made for many small blocks: the lists of
# business objects are hundreds of thousands of them. Only executables link
# it, so the libraries never depend on it; its malloc then stands in for
# the C library's throughout the process. Not under the sanitizers, whose
# own allocator is what finds memory errors, nor in the fuzzing tree.
option(ZYL_MIMALLOC "Link the programs and the benchmarks with mimalloc" ON)
set(ZYL_ALLOCATEUR "")
if(ZYL_MIMALLOC AND NOT ZYL_SANITIZE AND NOT ZYL_FUZZ)
  find_package(mimalloc CONFIG QUIET)
  if(TARGET mimalloc)
    set(ZYL_ALLOCATEUR "mimalloc")
  else()
    message(WARNING "mimalloc not found (libmimalloc-dev): the programs use the C library's allocator")
  endif()
endif()

# _zyl_allocateur(target): links the executable with the allocator and its
# settings (platform/allocateur).
function(_zyl_allocateur name)
  if(ZYL_ALLOCATEUR)
    target_link_libraries(${name} PRIVATE zylallocateur)
  endif()
endfunction()

# zyl_program(name SOURCES ... [LIBS ...])
# Under AddressSanitizer a program names fontconfig's process-long
# configuration as no leak (cmake/sanitizers/fontconfig_programmes.cpp).
function(zyl_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(ZYL_SANITIZE MATCHES "address")
    target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/sanitizers/fontconfig_programmes.cpp")
  endif()
  _zyl_allocateur(${name})
  zyl_stamp_version(${name})
endfunction()

# zyl_test(name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [LOCKS ...]
#           [DEPENDS ...] [INCLUDES ...] [DEFINITIONS ...] [ALONE] [NO_MAIN])
# One CTest test: the GoogleTest tests defined in SOURCES, run in a process of
# their own. Unless NO_MAIN is given the program links the suite's test main,
# which gives every run its own home, XDG folders and temporary folder, and
# the Paris time zone. Every test runs under the sanitizers of the tree; the
# label "asan" is only a label.
# CTest runs tests side by side: LOCKS names the resources a test shares with
# others (the private print scheduler "cups", a fixed name or port), and
# tests naming the same one never run at the same time.
#
# Test programs: the tests of one folder that link the same LIBS share one
# program (named after the folder: framework/foundation/tests gives
# framework_foundation_tests, a second set of LIBS framework_foundation_tests_2),
# which is compiled in batches when ZYL_UNITY is on and linked once. CTest
# still runs each test's sources alone: the program runs only the tests
# defined in them (the test main's --zyl_sources), so a test keeps its own
# process, environment and locks, and its name. The name is also a target:
# building it builds the program, and what the folder gives it afterwards
# (target_compile_definitions, target_include_directories,
# target_link_libraries, add_dependencies) goes to the program, as DEPENDS
# (targets to build first), INCLUDES (include folders) and DEFINITIONS
# (compile definitions) do: they apply to the whole program, so a macro two
# of its tests define differently stops the configuration.
# A batch puts several test files in one unit: names in their anonymous
# namespaces (and their file-level using-directives and macros) must be
# unique across the folder's files. A file that cannot share a batch sets
#   set_source_files_properties(file.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# with a one-line reason. ALONE gives a test a program of its own, named
# after the test (a main of its own, a variant of a library, target
# properties of its own); NO_MAIN implies it.
function(zyl_test name)
  if(NOT ZYL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "NO_MAIN;ALONE" ""
    "SOURCES;LIBS;LABELS;ENV;LOCKS;DEPENDS;INCLUDES;DEFINITIONS" ${ARGN})
  if(NOT A_SOURCES)
    message(FATAL_ERROR "zyl_test(${name}): no SOURCES")
  endif()
  if(A_NO_MAIN OR A_ALONE)
    set(program ${name})
    _zyl_test_program(${program} "${A_NO_MAIN}" "${A_LIBS}")
    target_sources(${program} PRIVATE ${A_SOURCES})
    add_test(NAME ${name} COMMAND ${program})
  else()
    # One program per folder and set of libraries.
    set(libs ${A_LIBS})
    list(SORT libs)
    string(MD5 key "${CMAKE_CURRENT_SOURCE_DIR}|${libs}")
    get_property(program GLOBAL PROPERTY ZYL_TEST_PROGRAM_${key})
    if(NOT program)
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
      string(REGEX REPLACE "/tests$" "" rel "${rel}")
      string(REPLACE "/" "_" rel "${rel}")
      string(REPLACE "-" "_" rel "${rel}")
      set(program "${rel}_tests")
      set(n 1)
      while(TARGET ${program})
        math(EXPR n "${n} + 1")
        set(program "${rel}_tests_${n}")
      endwhile()
      set_property(GLOBAL PROPERTY ZYL_TEST_PROGRAM_${key} ${program})
      _zyl_test_program(${program} OFF "${A_LIBS}")
    endif()
    target_sources(${program} PRIVATE ${A_SOURCES})
    # The sources of this test, and of the whole program (to check that
    # every test of the program belongs to a source it was built from).
    list(JOIN A_SOURCES ":" chosen)
    add_test(NAME ${name} COMMAND ${program}
      "--zyl_dossier=${CMAKE_CURRENT_SOURCE_DIR}"
      "--zyl_sources=${chosen}"
      "--zyl_programme=$<JOIN:$<TARGET_PROPERTY:${program},SOURCES>,:>")
    # The test's name as a target: building it builds the program, and what
    # a folder gives it afterwards (definitions, include folders, options,
    # libraries, dependencies) goes to the program at the end of the
    # configuration.
    add_library(${name} OBJECT)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON ZYL_PROGRAMME ${program})
    add_dependencies(${name} ${program})
    set_property(GLOBAL APPEND PROPERTY ZYL_TEST_NOMS ${name})
  endif()
  if(A_DEPENDS)
    add_dependencies(${program} ${A_DEPENDS})
  endif()
  if(A_INCLUDES)
    target_include_directories(${program} PRIVATE ${A_INCLUDES})
  endif()
  if(A_DEFINITIONS)
    target_compile_definitions(${program} PRIVATE ${A_DEFINITIONS})
  endif()
  set(env
    "TZ=Europe/Paris"
    "QT_QPA_PLATFORM=offscreen"
    "ZYL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "ZYL_BIN_DIR=${ZYL_BIN_DIR}"
    "ZYL_ECRITURES_SEULES=${ZYL_ECRITURES_SEULES_DIR}"
    ${ZYL_SANITIZER_ENV}
    ${A_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 FIXTURES_REQUIRED ecritures_seules)
  set_property(GLOBAL APPEND PROPERTY ZYL_TESTS ${name})
  if(A_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${A_LOCKS}")
  endif()
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
    if("asan" IN_LIST A_LABELS)
      set_property(GLOBAL APPEND PROPERTY ZYL_ASAN_TESTS ${name})
    endif()
  endif()
endfunction()

# zyl_test_x1_5(test SOURCES ... [ARGS ...])
# The program of a test made by zyl_test run a second time, as <test>_x1_5,
# at scale 1.5: Qt's device pixel ratio, as a desktop at 144 dpi shows the
# suite (the layer keeps 96 pixels per inch and Qt scales its windows), on
# an offscreen screen the size of the first run's
# (platform/vcl/tests/ecran_x1_5.json), so that only the scale differs.
# SOURCES are the test's, ARGS more arguments for the program (a filter);
# the program reads its scale in ZYL_GEOMETRIE_ECHELLE.
function(zyl_test_x1_5 test)
  if(NOT TEST ${test})
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;ARGS" ${ARGN})
  get_target_property(programme ${test} ZYL_PROGRAMME)
  get_test_property(${test} ENVIRONMENT env)
  list(JOIN A_SOURCES ":" choisies)
  add_test(NAME ${test}_x1_5 COMMAND ${programme}
    "--zyl_dossier=${CMAKE_CURRENT_SOURCE_DIR}"
    "--zyl_sources=${choisies}"
    "--zyl_programme=$<JOIN:$<TARGET_PROPERTY:${programme},SOURCES>,:>"
    ${A_ARGS})
  set(ecran "${PROJECT_SOURCE_DIR}/platform/vcl/tests/ecran_x1_5.json")
  set_tests_properties(${test}_x1_5 PROPERTIES
    ENVIRONMENT "${env};QT_QPA_PLATFORM=offscreen:configfile=${ecran};ZYL_GEOMETRIE_ECHELLE=1.5"
    TIMEOUT 300 FIXTURES_REQUIRED ecritures_seules)
endfunction()

# zyl_fuzz(test [SOURCES ...] [LIBS ...])
# The fuzz targets of a folder's readers, listed in fuzz/cibles (see
# framework/testing/fuzz/zyl/fuzz/cible.h), each defined in
# fuzz/cible_<name>.cpp; SOURCES are the folder's fuzz sources they share,
# LIBS what they link. In the fuzz tree (ZYL_FUZZ): one libFuzzer program
# fuzz_<name> each, built by the target "fuzz", the folder and its list line
# appended to <build>/fuzz/cibles for scripts/fuzz. In a test tree: the CTest
# test <test>, built by this compiler, replaying every target's seeds and
# regressions.
function(zyl_fuzz test)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  set(support "${PROJECT_SOURCE_DIR}/framework/testing/fuzz")
  set(liste "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/cibles")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${liste}")
  file(STRINGS "${liste}" lignes REGEX "^[a-z0-9_]")
  set(cibles)
  foreach(ligne IN LISTS lignes)
    string(REGEX MATCH "^[a-z0-9_]+" nom "${ligne}")
    list(APPEND cibles ${nom})
  endforeach()
  list(TRANSFORM A_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/]")
  if(ZYL_FUZZ)
    if(NOT TARGET fuzz)
      add_custom_target(fuzz)
      file(WRITE "${CMAKE_BINARY_DIR}/fuzz/cibles" "")
      add_library(zylfuzz OBJECT "${support}/cible.cpp")
      target_include_directories(zylfuzz PUBLIC "${support}")
      target_link_libraries(zylfuzz PUBLIC mellune)
    endif()
    foreach(nom IN LISTS cibles)
      add_executable(fuzz_${nom} fuzz/cible_${nom}.cpp ${A_SOURCES} ${support}/libfuzzer.cpp)
      target_link_libraries(fuzz_${nom} PRIVATE zylfuzz ${A_LIBS})
      target_link_options(fuzz_${nom} PRIVATE -fsanitize=fuzzer)
      add_dependencies(fuzz fuzz_${nom})
    endforeach()
    foreach(ligne IN LISTS lignes)
      file(APPEND "${CMAKE_BINARY_DIR}/fuzz/cibles" "${CMAKE_CURRENT_SOURCE_DIR} ${ligne}\n")
    endforeach()
  elseif(ZYL_BUILD_TESTS)
    set(sources)
    foreach(nom IN LISTS cibles)
      list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/cible_${nom}.cpp")
    endforeach()
    zyl_test(${test} ALONE
      SOURCES ${sources} ${A_SOURCES} ${support}/cible.cpp ${support}/rejeu.cpp
      LIBS ${A_LIBS} LABELS asan INCLUDES "${support}"
      ENV "ZYL_FUZZ_DOSSIER=${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
endfunction()

function(_zyl_test_program program no_main libs)
  add_executable(${program})
  if(no_main)
    target_link_libraries(${program} PRIVATE ${libs} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${program} PRIVATE ${libs} zyltest_main)
  endif()
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZYL_TEST_OUTPUT_DIR}")
  set_property(GLOBAL APPEND PROPERTY ZYL_TEST_PROGRAMS ${program})
endfunction()

# zyl_benchmark(name SOURCES ... [LIBS ...])
function(zyl_benchmark name)
  if(NOT ZYL_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  _zyl_allocateur(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/benchmarks")
  set_property(GLOBAL APPEND PROPERTY ZYL_BENCHMARKS ${name})
endfunction()

# zyl_no_window_layer(target ...)
# Libraries that must never link Qt or the window layer (zylvcl, the
# controls, the framework's window side), directly or through another
# library of the suite: each gets a CTest check of its dynamic section.
# Names of libraries not built yet are kept and checked once they exist.
set_property(GLOBAL PROPERTY ZYL_NO_WINDOW_LAYER "")
function(zyl_no_window_layer)
  set_property(GLOBAL APPEND PROPERTY ZYL_NO_WINDOW_LAYER ${ARGN})
endfunction()

function(_zyl_window_layer_checks)
  if(NOT ZYL_BUILD_TESTS)
    return()
  endif()
  set(script "${PROJECT_SOURCE_DIR}/cmake/ZylSansFenetres.cmake")
  get_property(libs GLOBAL PROPERTY ZYL_NO_WINDOW_LAYER)
  list(REMOVE_DUPLICATES libs)
  foreach(lib IN LISTS libs)
    if(TARGET ${lib})
      add_test(NAME sans_fenetres_${lib}
        COMMAND "${CMAKE_COMMAND}" "-DFICHIER=$<TARGET_FILE:${lib}>" "-DDOSSIER=${ZYL_BIN_DIR}" -P "${script}")
      set_tests_properties(sans_fenetres_${lib} PROPERTIES LABELS "liens" TIMEOUT 60)
    endif()
  endforeach()
  # The check itself: it must catch the window layer, which links Qt.
  if(TARGET zylvcl)
    add_test(NAME sans_fenetres_controle
      COMMAND "${CMAKE_COMMAND}" "-DFICHIER=$<TARGET_FILE:zylvcl>" "-DDOSSIER=${ZYL_BIN_DIR}" -P "${script}")
    set_tests_properties(sans_fenetres_controle PROPERTIES LABELS "liens" TIMEOUT 60
      PASS_REGULAR_EXPRESSION "libzylvcl[.]so -> libQt6")
  endif()
endfunction()

# zyl_unity_builds(): called once at the end of the top-level list. With
# ZYL_UNITY on, each library of the suite and each test program (not the
# test support libraries) compiles its sources in batches of ZYL_UNITY_BATCH:
# the headers, the inline functions they bring and their debug information
# are then compiled and instrumented once per batch instead of once per
# source, which under the sanitizers is most of the compile time. A source
# that cannot share a batch (a name in an anonymous namespace that another
# source of the library or test folder also defines) is better renamed;
# otherwise it sets SKIP_UNITY_BUILD_INCLUSION (see zyl_test).
option(ZYL_UNITY "Compile each library's and test program's sources in batches (unity build)" OFF)
set(ZYL_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity build")

function(_zyl_unity_dir dir)
  if(NOT dir MATCHES "/(tests|testing)(/|$)")
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(type MATCHES "^(SHARED|MODULE|STATIC|OBJECT)_LIBRARY$")
        set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZYL_UNITY_BATCH})
      endif()
    endforeach()
  endif()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zyl_unity_dir("${sub}")
  endforeach()
endfunction()

function(zyl_unity_builds)
  if(ZYL_UNITY)
    _zyl_unity_dir("${PROJECT_SOURCE_DIR}")
    get_property(programs GLOBAL PROPERTY ZYL_TEST_PROGRAMS)
    foreach(p IN LISTS programs)
      set_target_properties(${p} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZYL_UNITY_BATCH})
    endforeach()
  endif()
endfunction()

# What the folders gave the names of tests that share a program, handed to
# the program; a definition two of its tests give different values stops
# the configuration.
function(_zyl_test_names_to_programs)
  get_property(noms GLOBAL PROPERTY ZYL_TEST_NOMS)
  set(vide "${CMAKE_BINARY_DIR}/zyl_test_nom.cpp")
  file(CONFIGURE OUTPUT "${vide}" CONTENT "// A test's name as a build target: nothing of its own to compile.\n")
  foreach(nom IN LISTS noms)
    get_target_property(program ${nom} ZYL_PROGRAMME)
    foreach(prop COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
      get_target_property(v ${nom} ${prop})
      if(v)
        set_property(TARGET ${program} APPEND PROPERTY ${prop} ${v})
      endif()
    endforeach()
    get_target_property(defs ${nom} COMPILE_DEFINITIONS)
    if(defs)
      foreach(d IN LISTS defs)
        string(REGEX REPLACE "=.*" "" macro "${d}")
        get_property(avant GLOBAL PROPERTY ZYL_DEF_${program}_${macro})
        get_property(par GLOBAL PROPERTY ZYL_DEFPAR_${program}_${macro})
        if(par AND NOT avant STREQUAL d)
          message(FATAL_ERROR "Tests ${par} and ${nom} share the program ${program} but define ${macro} "
            "differently; give one of them a program of its own (zyl_test ... ALONE)")
        endif()
        set_property(GLOBAL PROPERTY ZYL_DEF_${program}_${macro} "${d}")
        set_property(GLOBAL PROPERTY ZYL_DEFPAR_${program}_${macro} ${nom})
      endforeach()
    endif()
    get_target_property(libs ${nom} LINK_LIBRARIES)
    if(libs)
      target_link_libraries(${program} PRIVATE ${libs})
    endif()
    get_target_property(deps ${nom} MANUALLY_ADDED_DEPENDENCIES)
    if(deps)
      list(REMOVE_ITEM deps ${program})
      if(deps)
        add_dependencies(${program} ${deps})
      endif()
    endif()
    target_sources(${nom} PRIVATE "${vide}")
  endforeach()
endfunction()

# The program that runs a test (the test's own, or the one it shares).
function(_zyl_test_programs out)
  set(r "")
  foreach(nom IN LISTS ARGN)
    get_target_property(program ${nom} ZYL_PROGRAMME)
    if(program)
      list(APPEND r ${program})
    else()
      list(APPEND r ${nom})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES r)
  set(${out} ${r} PARENT_SCOPE)
endfunction()

# Called once at the end of the top-level list: the targets that build the
# tests ("tests", and "asan-tests" for those labelled asan), and the one that
# builds every benchmark.
function(zyl_finish_test_groups)
  _zyl_window_layer_checks()
  _zyl_test_names_to_programs()
  get_property(tests GLOBAL PROPERTY ZYL_TESTS)
  add_custom_target(tests)
  if(tests)
    _zyl_test_programs(tests ${tests})
    add_dependencies(tests ${tests})
  endif()
  get_property(asan GLOBAL PROPERTY ZYL_ASAN_TESTS)
  add_custom_target(asan-tests)
  if(asan)
    _zyl_test_programs(asan ${asan})
    add_dependencies(asan-tests ${asan})
  endif()
  get_property(benches GLOBAL PROPERTY ZYL_BENCHMARKS)
  add_custom_target(benchmarks)
  if(benches)
    add_dependencies(benchmarks ${benches})
  endif()
endfunction()
