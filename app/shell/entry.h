// The application's exported entry, called by whoever launches the application module.
#pragma once

extern "C" {

// Runs the application with the command-line arguments after the program name (UTF-16, which
// the application ignores) and returns once it has ended: 0 when it ended normally. File > Exit
// and the window's close control end the process instead, with status 0.
// An exception that escapes is the launcher's to report.
__attribute__((visibility("default"))) int orvandel_main(int argc, const char16_t* const* argv);
}
