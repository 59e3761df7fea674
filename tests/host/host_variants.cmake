# What the host's whole-process tests run, shared by the Linux build (tests/host/CMakeLists.txt)
# and the Windows build (tests/host/windows/CMakeLists.txt), so that both run the same cases
# against the same executables: stand-in application modules, class archives of them, and host
# executables built from the real resource script with one part replaced, or with another
# virtual machine installed.
#
# The including build defines, for its platform:
#   orvandel_test_module(NAME SOURCE...)    a loadable module (a shared library)
#   orvandel_test_host(NAME VM installed|none|fake SCRIPT file.rc INCLUDE_DIRS ... EMBEDS ...
#                      DEPENDS ...)         a host executable orvandel_host_NAME
# and has ORVANDEL_HOST_DIR and orvandel_add_class_archive (host/common.cmake). This file leaves ORVANDEL_HOST_VARIANTS (the names) and the unit
# tests' script scripts/unit.rc with its archive in archives/unit.

set(modules ${CMAKE_CURRENT_LIST_DIR}/modules)
orvandel_test_module(orvandel_probe_module ${modules}/probe_module.cpp)
orvandel_test_module(orvandel_answer_module ${modules}/answer_module.cpp)
orvandel_test_module(orvandel_no_entry_module ${modules}/no_entry_module.cpp)
set(ORVANDEL_NOT_A_MODULE ${modules}/not_a_module.txt)

# ---- archives (each in a folder of its own, as orvandel.dnrc, the name the script uses) ----
set(probe $<TARGET_FILE:orvandel_probe_module>)
string(REPEAT "A" 1023 ORVANDEL_LONG_NAME_1023)
string(REPEAT "A" 1024 long_name_1024)
function(test_archive name)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/archives/${name}/orvandel.dnrc)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/archives/${name})
  orvandel_add_class_archive(orvandel_test_archive_${name} ${output} ENTRIES ${ARGN}
    DEPENDS orvandel_probe_module orvandel_answer_module orvandel_no_entry_module
            ${ORVANDEL_NOT_A_MODULE})
endfunction()
test_archive(probe Quorvane=${probe})
test_archive(long_name Other=${probe} ${ORVANDEL_LONG_NAME_1023}=${probe})
test_archive(other_class Other=${probe})
test_archive(not_loadable Quorvane=${ORVANDEL_NOT_A_MODULE})
test_archive(no_entry Quorvane=$<TARGET_FILE:orvandel_no_entry_module>)
test_archive(unit Answer=$<TARGET_FILE:orvandel_answer_module> Quorvane=${probe})

# ---- resource scripts: the real one with one part replaced ----
set(real_script_path ${ORVANDEL_HOST_DIR}/orvandel.rc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${real_script_path})
file(READ ${real_script_path} real_script)
set(main_class_part "IDR_MAIN_CLASS RCDATA\nBEGIN\n  \"Quorvane\\0\"\nEND\n")
set(archive_part "IDR_CLASS_ARCHIVE RCDATA \"orvandel.dnrc\"\n")
function(test_script name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAIN_CLASS;ARCHIVE;APPEND" "")
  set(script "${real_script}")
  foreach(part MAIN_CLASS ARCHIVE)
    if(DEFINED arg_${part})
      string(TOLOWER ${part}_part original)
      string(FIND "${script}" "${${original}}" found)
      if(found EQUAL -1)
        message(FATAL_ERROR "${real_script_path} no longer holds: ${${original}}")
      endif()
      set(replacement "${arg_${part}}")
      if(replacement STREQUAL "NONE")
        set(replacement "// left out by the test\n")
      endif()
      string(REPLACE "${${original}}" "${replacement}\n" script "${script}")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/scripts/${name}.rc
    CONTENT "${script}${arg_APPEND}" @ONLY)
endfunction()

# host_variant(NAME ARCHIVE archive-folder [VM none|fake] [MAIN_CLASS text] [ARCHIVE_PART text])
set(ORVANDEL_HOST_VARIANTS "")
function(host_variant name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ARCHIVE;VM;MAIN_CLASS;ARCHIVE_PART" "")
  set(script_args "")
  if(DEFINED arg_MAIN_CLASS)
    list(APPEND script_args MAIN_CLASS "${arg_MAIN_CLASS}")
  endif()
  if(DEFINED arg_ARCHIVE_PART)
    list(APPEND script_args ARCHIVE "${arg_ARCHIVE_PART}")
  endif()
  test_script(${name} ${script_args})
  if(NOT DEFINED arg_VM)
    set(arg_VM installed)
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/archives/${arg_ARCHIVE})
  orvandel_test_host(${name} VM ${arg_VM}
    SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/scripts/${name}.rc
    INCLUDE_DIRS ${folder}
    EMBEDS ${folder}/orvandel.dnrc
    DEPENDS orvandel_test_archive_${arg_ARCHIVE} orvandel_probe_module orvandel_no_entry_module)
  set(ORVANDEL_HOST_VARIANTS ${ORVANDEL_HOST_VARIANTS} ${name} PARENT_SCOPE)
endfunction()

host_variant(probe ARCHIVE probe)
host_variant(no_vm ARCHIVE probe VM none)
host_variant(fake_vm ARCHIVE probe VM fake)
host_variant(main_1024 ARCHIVE long_name
  MAIN_CLASS "IDR_MAIN_CLASS RCDATA { \"${ORVANDEL_LONG_NAME_1023}\\0\" }")
host_variant(main_1025 ARCHIVE long_name
  MAIN_CLASS "IDR_MAIN_CLASS RCDATA { \"${long_name_1024}\\0\" }")
host_variant(main_unterminated ARCHIVE probe MAIN_CLASS "IDR_MAIN_CLASS RCDATA { \"Quorvane\" }")
host_variant(no_main_resource ARCHIVE probe MAIN_CLASS NONE)
host_variant(other_class ARCHIVE other_class)
host_variant(bad_magic ARCHIVE probe
  ARCHIVE_PART "IDR_CLASS_ARCHIVE RCDATA { \"DNRX\", 0L, 1L, 0L }")
# Every offset inside the archive, but a byte between the name and the data.
host_variant(gap_in_archive ARCHIVE probe
  ARCHIVE_PART "IDR_CLASS_ARCHIVE RCDATA { \"DNRC\", 1L, 1L, 0L, 28L, 1L, 38L, \"Quorvane\\0-x\" }")
host_variant(no_archive ARCHIVE probe ARCHIVE_PART NONE)
host_variant(not_loadable ARCHIVE not_loadable)
host_variant(no_entry ARCHIVE no_entry)

# ---- the unit tests' own resources: the real messages and some test data ----
string(REPEAT "x" 600 long_text)
string(REPEAT "r" 1024 rcdata_1024)
test_script(unit APPEND "
STRINGTABLE
BEGIN
  300 \"${long_text}\"
END
2000 RCDATA { \"${rcdata_1024}\" }
2001 RCDATA { \"${rcdata_1024}\", \"!\" }
")
