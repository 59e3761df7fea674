// The C run time's start-up work before WinMain.
#pragma once

namespace orvandel::win32 {

// Fills __argc and __argv from GetCommandLineA by the run time's parsing. The vector stays
// valid for the process's life; entry __argc is null.
void InitializeCrtArguments();

}  // namespace orvandel::win32
