// Force-included (-include) into a second build of the host's own routines, for the host that
// runs the failure tables: the platform calls a test cannot make fail for real go through the
// fault points of host_faults.cpp instead. The platform's declarations come first, so the names
// below redirect only the host's calls.
#pragma once

#include <windows.h>

HRESULT FaultPointCoInitialize(LPVOID reserved);
void FaultPointCoUninitialize();
HANDLE FaultPointCreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size,
                              LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creation_flags,
                              LPDWORD thread_id);

#define CoInitialize FaultPointCoInitialize
#define CoUninitialize FaultPointCoUninitialize
#define CreateThread FaultPointCreateThread
