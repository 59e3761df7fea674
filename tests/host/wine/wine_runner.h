// Running the Windows builds' programs under Wine, headless, in the prefix of the virtual
// machine a case needs (tests/host/wine/prefixes.sh).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/host/cases/host_runs.h"
#include "tests/host/process_runner.h"

namespace orvandel::test_support {

struct WindowsBuild {
  std::string arch;    // x86_64 or i686
  std::string wine;    // the Wine loader for its programs
  std::string folder;  // its build folder; programs and modules are in bin/
  int pointer_bits;
};

// A build shows as its architecture in test output.
void PrintTo(const WindowsBuild& build, std::ostream* out);

// The builds this test program was made with: x86_64, and i686 where 32-bit Wine is installed.
std::vector<WindowsBuild> WindowsBuilds();

// Z:\... for a path of this machine (Wine's drive Z: is the root folder).
std::string WindowsPath(const std::string& path);

// Runs program (a file of the build's bin/) with the arguments; extra are NAME=VALUE settings.
ProcessResult RunUnderWine(const WindowsBuild& build, VirtualMachine vm, const std::string& program,
                           const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extra = {},
                           const std::string& working_directory = "");

}  // namespace orvandel::test_support
