/*
 * Finds an RCDATA resource in the running executable and copies its bytes out only after its size
 * has been checked against the caller's capacity.
 */
#include "host/rc_data.h"

#include <cstring>

int LoadRcData(WORD id, void* buffer, DWORD* size) {
  if (buffer == nullptr || size == nullptr)
    return 0;
  // Saved first, since *size turns from input into result on the next line.
  const DWORD capacity = *size;
  *size = 0;
  const HMODULE module = GetModuleHandleA(nullptr);
  const HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), RT_RCDATA);
  if (resource == nullptr)
    return 0;
  *size = SizeofResource(module, resource);
  if (capacity < *size)
    return 0;
  const HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr)
    return 0;
  std::memcpy(buffer, LockResource(loaded), *size);
  FreeResource(loaded);
  return 1;
}
