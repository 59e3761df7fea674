// libFuzzer target: the host's UTF-8 decoder on any bytes, as the launcher thread feeds it (a
// zero-filled buffer one byte longer than the main class resource), and the ANSI conversions.
// No read outside the buffer; counts agree with what was decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/ansi_text.h"
#include "host/utf8_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the input and one zero byte, so any read past the terminator is caught.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  const int count = CountUtf8Units(text.data());
  if (count < 0 || static_cast<size_t>(count) > size)
    std::abort();
  LPWSTR wide = Utf8ToWide(text.data());
  if (wide == nullptr || wide[count] != 0)
    std::abort();
  LocalFree(wide);

  LPWSTR converted = nullptr;
  if (AnsiToWide(text.data(), &converted) == S_OK) {
    LPSTR back = nullptr;
    if (WideToAnsi(converted, -1, &back) != S_OK)
      std::abort();
    // Well-formed input survives the round trip unchanged.
    const bool well_formed =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), -1, nullptr, 0) > 0;
    if (well_formed && std::strcmp(back, text.data()) != 0)
      std::abort();
    ::operator delete(back);
    size_t units = 0;
    while (converted[units] != 0)
      ++units;
    if (units > 0) {
      LPSTR counted = nullptr;
      if (WideToAnsi(converted, static_cast<int>(units), &counted) == S_OK) {
        if (std::strlen(counted) == 0)
          std::abort();
        ::operator delete(counted);
      }
    }
    ::operator delete(converted);
  }
  return 0;
}
