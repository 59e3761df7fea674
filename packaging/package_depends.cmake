# Read by cpack for each generator: computes the Debian package's Depends with dpkg-shlibdeps over
# the installed programs and the modules they carry (listed by the build in
# CPACK_ORVANDEL_SHLIBDEPS_INPUTS), and adds the fonts the layout needs
# (CPACK_ORVANDEL_FONT_DEPENDS), which no library names.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
include("${CPACK_ORVANDEL_SHLIBDEPS_INPUTS}")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)  # Debian: dpkg-dev
# dpkg-shlibdeps looks for debian/control in its working folder; an empty one does.
file(MAKE_DIRECTORY "${CPACK_ORVANDEL_SHLIBDEPS_DIR}/debian")
file(WRITE "${CPACK_ORVANDEL_SHLIBDEPS_DIR}/debian/control" "")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${DPKG_SHLIBDEPS} -O ${orvandel_elf_files}
  WORKING_DIRECTORY "${CPACK_ORVANDEL_SHLIBDEPS_DIR}"
  OUTPUT_VARIABLE shlibdeps_output
  ERROR_VARIABLE shlibdeps_error
  RESULT_VARIABLE shlibdeps_result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT shlibdeps_result EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed on ${orvandel_elf_files}:\n${shlibdeps_error}")
endif()
# It warns that the files are not in a package folder: they are the build's, by design.
string(REGEX REPLACE "[^\n]*binaries to analyze should already be installed[^\n]*\n?" ""
  shlibdeps_error "${shlibdeps_error}")
string(STRIP "${shlibdeps_error}" shlibdeps_error)
if(shlibdeps_error)
  message(WARNING "dpkg-shlibdeps: ${shlibdeps_error}")
endif()
if(NOT shlibdeps_output MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps gave no dependencies: '${shlibdeps_output}'")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_ORVANDEL_FONT_DEPENDS}")
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
