#include "tests/host/wine/wine_runner.h"

#include <csignal>
#include <cstdio>

namespace orvandel::test_support {
namespace {

const char* PrefixName(VirtualMachine vm) {
  switch (vm) {
    case VirtualMachine::kInstalled:
      return "installed";
    case VirtualMachine::kNone:
      return "none";
    case VirtualMachine::kFake:
      return "fake";
  }
  return "none";
}

}  // namespace

void PrintTo(const WindowsBuild& build, std::ostream* out) {
  *out << build.arch;
}

std::vector<WindowsBuild> WindowsBuilds() {
  std::vector<WindowsBuild> builds = {{"x86_64", WINE64, WINDOWS_BUILD_X86_64, 64}};
  if (std::string(WINE32).empty())
    return builds;
  builds.push_back({"i686", WINE32, WINDOWS_BUILD_I686, 32});
  return builds;
}

std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/')
      c = '\\';
  }
  return windows;
}

ProcessResult RunUnderWine(const WindowsBuild& build, VirtualMachine vm, const std::string& program,
                           const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extra,
                           const std::string& working_directory) {
  std::vector<std::string> wine_arguments = {build.folder + "/bin/" + program};
  wine_arguments.insert(wine_arguments.end(), arguments.begin(), arguments.end());
  ProcessOptions options;
  // Wine's own errors only (to standard error, which a failing case's log shows), and no offer
  // to install Mono or Gecko into the prefix.
  options.environment = {std::string("WINEPREFIX=") + WINE_PREFIXES + "/" + PrefixName(vm),
                         "WINEDEBUG=-all,err+all", "WINEDLLOVERRIDES=mscoree,mshtml="};
  options.environment.insert(options.environment.end(), extra.begin(), extra.end());
  options.working_directory = working_directory;
  std::string launcher = build.wine;
  // Wine maps some of its areas at fixed addresses, which a randomized layout takes now and
  // then ("failed to map the shared user data"): every run gets the one fixed layout.
  if (!std::string(SETARCH).empty()) {
    wine_arguments.insert(wine_arguments.begin(), {"-R", build.wine});
    launcher = SETARCH;
  }
  // Wine's server kills a process that is ending, and now and then its parent sees that
  // SIGKILL instead of the exit code (32-bit runs on a busy machine). Such a run is made again,
  // twice at most; a run that timed out is not.
  ProcessResult result;
  for (int attempt = 0; attempt < 3; ++attempt) {
    result = RunProcess(launcher, wine_arguments, options);
    if (result.timed_out || result.signal != SIGKILL)
      break;
    std::fprintf(stderr, "Wine ended %s with SIGKILL; running it again\n", program.c_str());
  }
  return result;
}

}  // namespace orvandel::test_support
