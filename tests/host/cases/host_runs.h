// The host as a whole process: one table of cases for the Linux host (on our layer) and the
// Windows host (under Wine). Each case runs a host executable with arguments and environment
// and expects its standard output and exit code. Where the platforms differ on purpose, the
// case says so and why.
#pragma once

#include <string>
#include <vector>

#include "tests/host/cases/platform.h"

namespace orvandel::test_support {

// The virtual machine that a host finds: linked into the executable on Linux, registered in the
// Wine prefix that the case runs in on Windows.
enum class VirtualMachine {
  kInstalled,  // ours
  kNone,       // not installed
  kFake,       // the stand-in of tests/host/modules/fake_virtual_machine.cpp
};

struct HostVariant {
  const char* name;  // executable orvandel_host_NAME; "program" is the program itself
  VirtualMachine vm;
};

enum class OutputCheck {
  kExact,                // the output is exactly the expected one
  kOneLineStartingWith,  // one line that begins with the expected text (the rest is the system's)
};

struct HostRunCase {
  const char* name;
  HostVariant variant;
  std::vector<std::string> arguments;    // after the program name
  std::vector<std::string> environment;  // NAME=VALUE
  int exit_code;
  // With LF line ends; "<record size>" stands for the build's sizeof(LaunchRequest).
  std::string output;
  OutputCheck check = OutputCheck::kExact;
  std::vector<std::string> files = {};  // made (empty) in the working folder before the run
  const char* program_name = nullptr;   // argv[0], when not the executable's path
  // The differences on purpose: where the case does not run, or what Windows prints instead of
  // output (before its line ends become CR LF), and why.
  bool on_linux = true;
  bool on_windows = true;
  std::string windows_output = {};
  const char* difference = nullptr;
};

const std::vector<HostRunCase>& HostRunCases();

bool RunsOn(const HostRunCase& c, Platform platform);

// What the case expects of a run on platform by a build with pointers of pointer_bits. On
// Windows the C run time writes standard output in text mode: each LF becomes CR LF.
std::string ExpectedOutput(const HostRunCase& c, Platform platform, int pointer_bits);

}  // namespace orvandel::test_support
