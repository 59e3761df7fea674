// The process entry, as the C run time's start-up for GUI programs: the argument count and
// vector by the run time's parsing, the command-line tail and the show-window value, WinMain,
// and the end of the process with WinMain's result.
#include <unistd.h>

#include <cstdio>

#include "host/win32/command_line.h"
#include "host/win32/crt_startup.h"
#include "host/win_main.h"

int main() {
  orvandel::win32::InitializeCrtArguments();
  LPSTR tail = const_cast<LPSTR>(orvandel::win32::CommandLineTail(GetCommandLineA()));
  STARTUPINFOA startup{};
  GetStartupInfoA(&startup);
  const int show =
      (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT;
  const int code = WinMain(GetModuleHandleA(nullptr), nullptr, tail, show);
  // The application's toolkit may abort in its exit-time destructors after its thread has
  // ended; its threads may still run. Nothing is left to clean up, so end at once.
  std::fflush(stdout);
  _exit(code);
}
