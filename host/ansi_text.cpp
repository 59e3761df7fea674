/*
 * Both conversions call the Windows converter twice, first without a buffer to learn the size,
 * then to fill a block allocated to that size.
 */
#include "host/ansi_text.h"

#include <new>

HRESULT AnsiToWide(LPCSTR text, LPWSTR* out) {
  // The length -1 counts the terminator too, so "abc" gives 4 units and an 8-byte block.
  const int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, nullptr, 0);
  if (units <= 0)
    return E_UNEXPECTED;
  *out = static_cast<LPWSTR>(::operator new(2 * static_cast<size_t>(units), std::nothrow));
  if (*out == nullptr)
    return E_OUTOFMEMORY;
  MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, *out, units);
  return S_OK;
}

HRESULT WideToAnsi(LPCWSTR text, int length, LPSTR* out) {
  *out = nullptr;
  // A counted text without a terminating unit needs one byte more for the terminator.
  const int extra = (length == 0 || (length > 0 && text[length - 1] != 0)) ? 1 : 0;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return E_UNEXPECTED;
  auto* buffer =
      static_cast<LPSTR>(::operator new(static_cast<size_t>(bytes) + extra, std::nothrow));
  if (buffer == nullptr)
    return E_OUTOFMEMORY;
  if (WideCharToMultiByte(CP_ACP, 0, text, length, buffer, bytes + extra, nullptr, nullptr) <= 0) {
    ::operator delete(buffer);
    return E_UNEXPECTED;
  }
  // For "abc" cut from a longer text, bytes is 3 and the block holds 4, so the terminator lands at
  // index 3.
  if (extra == 1)
    buffer[bytes] = '\0';
  *out = buffer;
  return S_OK;
}
