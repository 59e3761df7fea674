// Copying an RCDATA resource of the executable into a caller's buffer.
#pragma once

#include <windows.h>

// On entry *size is the buffer's capacity in bytes. Copies RCDATA resource id into buffer and
// returns 1 when it fits (exactly as large as the capacity fits); else returns 0. *size becomes
// the resource's real size when it exists, 0 when it does not; it is untouched when buffer or
// size is null. No terminator is added.
int LoadRcData(WORD id, void* buffer, DWORD* size);
