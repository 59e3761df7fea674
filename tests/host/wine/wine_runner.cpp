#include "tests/host/wine/wine_runner.h"

namespace orvandel::testing {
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
  return RunProcess(build.wine, wine_arguments, options);
}

}  // namespace orvandel::testing
