# What the Linux build (host/CMakeLists.txt) and the Windows build (host/windows/CMakeLists.txt)
# of the host share: its sources, and the step that writes a class archive.

# WinMain, the launcher thread, text and resource helpers.
set(ORVANDEL_HOST_LOGIC_SOURCES)
foreach(file ansi_text class_ids launcher_thread print_message rc_data utf8_text win_main)
  list(APPEND ORVANDEL_HOST_LOGIC_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file}.cpp)
endforeach()

# The virtual machine's parts that both platforms share; each adds its own module loading and
# the way its class object is found.
set(ORVANDEL_VM_SOURCES)
foreach(file class_archive class_factory class_launcher_object launch_error)
  list(APPEND ORVANDEL_VM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/vm/${file}.cpp)
endforeach()

# orvandel_add_class_archive(TARGET OUTPUT ENTRIES NAME=FILE... DEPENDS target... FILES file...)
# Writes a class archive with a custom target TARGET that produces OUTPUT, with the writer that
# ORVANDEL_CLASS_ARCHIVE_WRITER names (a target of this build, or a program of another). FILES
# are entry files that custom commands make, so the archive is written after them.
function(orvandel_add_class_archive target output)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ENTRIES;DEPENDS;FILES")
  add_custom_command(OUTPUT ${output}
    COMMAND ${ORVANDEL_CLASS_ARCHIVE_WRITER} ${output} ${arg_ENTRIES}
    DEPENDS ${ORVANDEL_CLASS_ARCHIVE_WRITER} ${arg_DEPENDS} ${arg_FILES}
    COMMENT "Writing the class archive ${output}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${output})
endfunction()
