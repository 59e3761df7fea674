// BSTR: a 32-bit length in bytes, the units, and a terminating zero unit, on the C heap.
#include <cstdlib>
#include <cstring>

#include "windows.h"

namespace {

// Allocates, measures and frees strings whose pointer addresses the first unit, with the byte
// length in the four bytes before it. SysAllocString counts the units and hands over to
// SysAllocStringLen. SysStringLen and SysFreeString step back to the prefix, so they need null or
// a pointer from these allocators.
uint32_t* Prefix(BSTR text) {
  return reinterpret_cast<uint32_t*>(text) - 1;
}

}  // namespace

BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The largest length let through is 2147483644; with prefix and terminator it takes 4294967294
  // bytes, which still fits 32 bits.
  if (length > (UINT32_MAX - sizeof(uint32_t) - sizeof(OLECHAR)) / sizeof(OLECHAR))
    return nullptr;
  const size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
  auto* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
  if (block == nullptr)
    return nullptr;
  block[0] = static_cast<uint32_t>(bytes);
  auto* units = reinterpret_cast<OLECHAR*>(block + 1);
  if (text != nullptr) {
    std::memcpy(units, text, bytes);
  } else {
    std::memset(units, 0, bytes);
  }
  units[length] = 0;
  return units;
}

BSTR WINAPI SysAllocString(const OLECHAR* text) {
  if (text == nullptr)
    return nullptr;
  UINT length = 0;
  while (text[length] != 0)
    ++length;
  return SysAllocStringLen(text, length);
}

UINT WINAPI SysStringLen(BSTR text) {
  return text == nullptr ? 0 : *Prefix(text) / sizeof(OLECHAR);
}

void WINAPI SysFreeString(BSTR text) {
  if (text != nullptr)
    std::free(Prefix(text));
}
