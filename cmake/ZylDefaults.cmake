# The built-in defaults of the suite's two secrets (the parameter cipher key
# and the password salt) live in defauts.conf, read here into a generated
# header and by the scripts for the database seed, so the two cannot drift.
# The environment variables of the same names override them at run time.

set(ZYL_DEFAULTS_FILE "${PROJECT_SOURCE_DIR}/defauts.conf")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZYL_DEFAULTS_FILE}")

file(STRINGS "${ZYL_DEFAULTS_FILE}" _zyl_lines REGEX "^[A-Z_]+=")
foreach(_line IN LISTS _zyl_lines)
  string(FIND "${_line}" "=" _eq)
  string(SUBSTRING "${_line}" 0 ${_eq} _name)
  math(EXPR _start "${_eq} + 1")
  string(SUBSTRING "${_line}" ${_start} -1 _value)
  set(ZYL_DEFAULT_${_name} "${_value}")
endforeach()

if(NOT ZYL_DEFAULT_ZYL_CLE_CHIFFREMENT MATCHES "^[A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z]$")
  message(FATAL_ERROR "defauts.conf: ZYL_CLE_CHIFFREMENT must be 27 letters A-Z")
endif()
string(LENGTH "${ZYL_DEFAULT_ZYL_SEL_MOTDEPASSE}" _len)
if(NOT _len EQUAL 30 OR ZYL_DEFAULT_ZYL_SEL_MOTDEPASSE MATCHES "[ '\"\\\\]")
  message(FATAL_ERROR "defauts.conf: ZYL_SEL_MOTDEPASSE must be 30 printable characters without blank, quote or backslash")
endif()

set(ZYL_GENERATED_INCLUDE_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${PROJECT_SOURCE_DIR}/cmake/defauts.h.in" "${ZYL_GENERATED_INCLUDE_DIR}/zyl/defauts.h" @ONLY)

add_library(zyl_defaults INTERFACE)
target_include_directories(zyl_defaults INTERFACE "${ZYL_GENERATED_INCLUDE_DIR}")
