# Debian's hardening flags (dpkg-buildflags with hardening=+all) for everything built here: the C
# library's checked forms of buffer calls, stack protectors, format strings that are constants,
# and a relocation table made read-only once every symbol is bound at start. orvandel-cli runs as
# root from cron and reads what servers and web pages send.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
set(c_family "$<COMPILE_LANGUAGE:C,CXX>")
add_compile_options("$<${c_family}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
# The checked calls need optimisation (the C library warns without it). AddressSanitizer and
# ThreadSanitizer watch those calls through their own stand-ins, which the checked forms would
# bypass. A compiler that defines its own level yields to this one.
if(NOT "address" IN_LIST sanitizers AND NOT "thread" IN_LIST sanitizers)
  add_compile_options(
    "$<$<AND:${c_family},$<NOT:$<CONFIG:Debug>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
