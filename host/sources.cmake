# The host's sources, shared by the Linux build (host/CMakeLists.txt) and the Windows build
# (host/windows/CMakeLists.txt).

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
