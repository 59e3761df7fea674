# Runs at install time: writes the launcher bin/orvandel with the path of the installed program,
# which only then is known (cmake --install --prefix, or /usr when CPack builds the package).
#   In: orvandel_launcher_template, orvandel_launcher_staging, orvandel_bin_dir,
#       orvandel_program (relative to the prefix unless absolute)
foreach(name orvandel_bin_dir orvandel_program)
  if(NOT IS_ABSOLUTE "${${name}}")
    set(${name} "${CMAKE_INSTALL_PREFIX}/${${name}}")
  endif()
endforeach()
# The path is one single-quoted shell word: a quote in it is closed, escaped and reopened, so no
# character of the prefix is shell syntax.
string(REPLACE "'" "'\\''" quoted "${orvandel_program}")
set(ORVANDEL_PROGRAM "'${quoted}'")
# A staging file per prefix, so that two installs to different prefixes never share one.
string(MD5 prefix_hash "${CMAKE_INSTALL_PREFIX}")
set(staged "${orvandel_launcher_staging}/${prefix_hash}/orvandel")
configure_file("${orvandel_launcher_template}" "${staged}" @ONLY)
file(INSTALL "${staged}" DESTINATION "${orvandel_bin_dir}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
