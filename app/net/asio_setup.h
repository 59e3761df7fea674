// Included before any Asio header of the program. Asio 1.22 knows C++20 coroutines only from
// GCC (and Clang's older coroutines TS); Clang, which runs the thread-safety analysis over the
// same files, has the standard ones too, so it is told.
#pragma once

#if defined(__clang__) && defined(__cpp_impl_coroutine) && !defined(ASIO_HAS_CO_AWAIT)
#define ASIO_HAS_CO_AWAIT 1
#define ASIO_HAS_STD_COROUTINE 1
#endif
