// LocalAlloc and LocalFree on the C heap: fixed memory, optionally zero-filled.
#include <cstdlib>

#include "windows.h"

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
  if ((flags & ~static_cast<UINT>(LMEM_ZEROINIT)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);  // Only fixed memory exists here.
    return nullptr;
  }
  // A request of 0 bytes still gives a distinct block, as the system's does.
  const SIZE_T size = bytes == 0 ? 1 : bytes;
  void* memory = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(1, size) : std::malloc(size);
  if (memory == nullptr)
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return memory;
}

HLOCAL WINAPI LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
