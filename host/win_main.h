// The host's main thread: COM start-up, the virtual machine's launch interface, the launcher
// thread, the message loop and the exit code.
#pragma once

#include <windows.h>

// Returns the process exit code: 1 when starting failed or the launcher thread reported a
// negative status, else 0. Uses none of its arguments: the application's arguments come from
// the C run time's __argc and __argv.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_tail, int show);

// Dispatches the calling thread's messages until the quit message; returns its wParam as a
// signed 32-bit status.
int PumpMessages();
