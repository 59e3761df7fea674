// What the system hands a new process: its command line and start-up information, and the C run
// time's argument count and vector. The command line is rebuilt from the arguments the process
// was really given, so that the run time's parsing gives those same arguments back.
#include <string>
#include <vector>

#include "command_line.h"
#include "crt_startup.h"
#include "windows.h"

int __argc = 0;
char** __argv = nullptr;

namespace {

std::string& CommandLine() {
  static std::string line;
  return line;
}

// Runs before any static constructor of the program: glibc hands .init_array functions the
// process's arguments.
void CaptureCommandLine(int argc, char** argv, char**) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i)
    arguments.emplace_back(argv[i]);
  if (arguments.empty())
    arguments.emplace_back();
  CommandLine() = orvandel::win32::QuoteCommandLine(arguments);
}

__attribute__((section(".init_array"),
               used)) void (*capture_command_line)(int, char**, char**) = CaptureCommandLine;

}  // namespace

void orvandel::win32::InitializeCrtArguments() {
  static std::vector<std::string> arguments = ParseCommandLine(CommandLine());
  static std::vector<char*> vector;
  vector.clear();
  for (std::string& argument : arguments)
    vector.push_back(argument.data());
  vector.push_back(nullptr);
  __argc = static_cast<int>(arguments.size());
  __argv = vector.data();
}

LPSTR WINAPI GetCommandLineA() {
  return CommandLine().data();
}

void WINAPI GetStartupInfoA(LPSTARTUPINFOA info) {
  // Nobody passes a show-window value to a process here.
  info->cb = sizeof(STARTUPINFOA);
  info->dwFlags = 0;
  info->wShowWindow = 0;
}
