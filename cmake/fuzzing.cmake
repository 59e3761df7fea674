# ORVANDEL_FUZZ: the fuzz targets (tests/fuzz/CMakeLists.txt) linked with libFuzzer's driver, and
# every source built with its coverage instrumentation, where the compiler has libFuzzer (clang
# with its runtime, libclang-rt-14-dev); elsewhere the targets keep the main that replays their
# inputs, as in every build, and configuring says so. scripts/fuzz builds and runs them.
set(ORVANDEL_LIBFUZZER OFF)
if(ORVANDEL_FUZZ)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
  ]] ORVANDEL_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(ORVANDEL_HAVE_LIBFUZZER)
    set(ORVANDEL_LIBFUZZER ON)
    add_compile_options(-fsanitize=fuzzer-no-link)
  else()
    message(WARNING "ORVANDEL_FUZZ: ${CMAKE_CXX_COMPILER} has no libFuzzer; the fuzz targets "
      "only replay their inputs (configure with clang++ to fuzz)")
  endif()
endif()
