// The host's launcher thread: runs the application's main class from the class archive.
#pragma once

#include <windows.h>

// The thread procedure; parameter points to the main thread's LauncherArgs. Joins COM, reads
// the main class name (RCDATA 1001, at most 1024 bytes), converts the arguments after the
// program name to UTF-16, names RCDATA 1000 as the class archive, launches, prints what went
// wrong if anything, and posts its final status to the main thread as the quit message's wParam.
// Returns that status.
DWORD WINAPI LauncherThread(LPVOID parameter);
