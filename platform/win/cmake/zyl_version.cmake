# The version record of the suite's binaries.
#
# Every program, library and plug-in carries an ELF section "zyl_version"
# holding a text record that stands in for a Windows version resource: the
# language/code-page pairs, the string-table entries and the four fixed
# numbers. zylwin's version reader finds it in the file without loading it.
#
# Record: "ZYLVERSION 1\n" then one "<query path>=<value>\n" line per value,
# the query paths being those a version lookup is asked for:
#   \VarFileInfo\Translation=0409:04e4          (pairs separated by ',')
#   \StringFileInfo\040904e4\FileVersion=3.0.0.77
#   \=3.0.0.77                                    (the four fixed numbers)

# The build number, fourth number of every version: ZYL_BUILD_NUMBER when
# given, otherwise the number of commits of the checkout.
if(NOT DEFINED ZYL_BUILD_NUMBER)
  execute_process(COMMAND git rev-list --count HEAD
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE _zyl_commits OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _zyl_git ERROR_QUIET)
  if(_zyl_git EQUAL 0 AND _zyl_commits MATCHES "^[0-9]+$")
    set(ZYL_BUILD_NUMBER "${_zyl_commits}")
  else()
    set(ZYL_BUILD_NUMBER 0)
  endif()
endif()
set(ZYL_FILE_VERSION "${PROJECT_VERSION}.${ZYL_BUILD_NUMBER}")

set(_ZYL_VERSION_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/zyl_version.cpp.in")

# zyl_stamp_version(target [VERSION a.b.c.d] [PRODUCT name])
function(zyl_stamp_version target)
  cmake_parse_arguments(A "" "VERSION;PRODUCT" "" ${ARGN})
  if(NOT A_VERSION)
    set(A_VERSION "${ZYL_FILE_VERSION}")
  endif()
  if(NOT A_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "zyl_stamp_version(${target}): '${A_VERSION}' is not four numbers")
  endif()
  if(NOT A_PRODUCT)
    set(A_PRODUCT "ZYL")
  endif()
  set(ZYL_RECORD_VERSION "${A_VERSION}")
  set(ZYL_RECORD_NAME "${target}")
  set(ZYL_RECORD_PRODUCT "${A_PRODUCT}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_zyl_version.cpp")
  configure_file("${_ZYL_VERSION_TEMPLATE}" "${out}" @ONLY)
  target_sources(${target} PRIVATE "${out}")
endfunction()
