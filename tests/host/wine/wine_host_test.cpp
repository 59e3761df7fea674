// The Windows host under Wine, on every Windows build: the shared whole-process cases
// (tests/host/cases/host_runs.cpp), the shared routine cases against the system's services
// (tests/host/cases/routines.cpp), and the program's resources as the system reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/cases/host_runs.h"
#include "tests/host/cases/program_resources.h"
#include "tests/host/cases/routines.h"
#include "tests/host/host_run_expectation.h"
#include "tests/host/wine/wine_runner.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

// Pairs a shared case with one Windows build, so that each combination is a test of its own with
// its own result.
template <typename Case>
struct OnBuild {
  WindowsBuild build;
  Case c;
};

template <typename Case>
void PrintTo(const OnBuild<Case>& run, std::ostream* out) {
  *out << run.build.arch << " " << run.c.name;
}

// Gives names such as x86_64_NAME; the architecture in front keeps the same case distinct between
// builds.
template <typename Case>
std::string NameOf(const ::testing::TestParamInfo<OnBuild<Case>>& info) {
  return info.param.build.arch + "_" + info.param.c.name;
}

// The variant called program is the real executable; any other has its name built in, so a variant
// x runs orvandel_host_x.exe.
std::string ExecutableOf(const HostVariant& variant) {
  if (std::string(variant.name) == "program")
    return "orvandel.exe";
  return std::string("orvandel_host_") + variant.name + ".exe";
}

// Cases not meant for Windows are left out here, so they do not appear as tests at all. The list
// is built when the tests are registered, before the first one runs.
std::vector<OnBuild<HostRunCase>> HostRunsOnBuilds() {
  std::vector<OnBuild<HostRunCase>> runs;
  for (const WindowsBuild& build : WindowsBuilds()) {
    for (const HostRunCase& c : HostRunCases()) {
      if (RunsOn(c, Platform::kWindows))
        runs.push_back({build, c});
    }
  }
  return runs;
}

class WineHostRun : public ::testing::TestWithParam<OnBuild<HostRunCase>> {};

// Each run gets a fresh folder, filled with the case's files and used as the working directory, so
// runs cannot see each other's files. The build's pointer width goes into the check along with the
// result.
TEST_P(WineHostRun, PrintsItsMessageAndExitsWithItsCode) {
  const auto& [build, c] = GetParam();
  TempDir folder;
  MakeCaseFiles(c, folder.path());
  const ProcessResult result = RunUnderWine(build, c.variant.vm, ExecutableOf(c.variant),
                                            c.arguments, c.environment, folder.path());
  ExpectHostRun(c, Platform::kWindows, build.pointer_bits, result);
}

INSTANTIATE_TEST_SUITE_P(Cases, WineHostRun, ::testing::ValuesIn(HostRunsOnBuilds()),
                         NameOf<HostRunCase>);

// Unlike the host runs, no routine case is filtered out: a case that behaves differently here has
// its own expected result for Windows.
std::vector<OnBuild<RoutineCase>> RoutinesOnBuilds() {
  std::vector<OnBuild<RoutineCase>> runs;
  for (const WindowsBuild& build : WindowsBuilds()) {
    for (const RoutineCase& c : RoutineCases())
      runs.push_back({build, c});
  }
  return runs;
}

class WineRoutines : public ::testing::TestWithParam<OnBuild<RoutineCase>> {};

// The case's name is the sole argument of host_routines.exe, which looks the case up and writes
// its report unchanged, so the output can be compared whole.
TEST_P(WineRoutines, ReportAsTheCaseSays) {
  const auto& [build, c] = GetParam();
  const ProcessResult result =
      RunUnderWine(build, VirtualMachine::kNone, "host_routines.exe", {c.name});
  EXPECT_EQ(result.exit_code, 0) << HowItEnded(result);
  EXPECT_EQ(result.output, ExpectedResult(c, Platform::kWindows));
  // Puts the case's noted difference into the test report, whether or not the comparison passed.
  if (c.difference != nullptr)
    RecordProperty("difference", c.difference);
}

INSTANTIATE_TEST_SUITE_P(Cases, WineRoutines, ::testing::ValuesIn(RoutinesOnBuilds()),
                         NameOf<RoutineCase>);

class WineProgramResources : public ::testing::TestWithParam<WindowsBuild> {};

// The expected archive is read from the same build folder as the executable, so each build is
// compared with its own archive.
TEST_P(WineProgramResources, AreTheStringBlockTheMainClassAndTheArchive) {
  const WindowsBuild& build = GetParam();
  const std::string archive = ReadBytes(build.folder + "/program/orvandel.dnrc");
  // Stops here when the archive is missing, empty or of another kind, before its bytes become part
  // of the expectation.
  ASSERT_EQ(archive.substr(0, 4), "DNRC");
  // resource_list.exe is a Windows program, so the path it receives is turned into a Z: path with
  // backslashes.
  const ProcessResult result = RunUnderWine(build, VirtualMachine::kNone, "resource_list.exe",
                                            {WindowsPath(build.folder + "/bin/orvandel.exe")});
  ASSERT_EQ(result.exit_code, 0) << HowItEnded(result);
  std::string expected;
  // One line feed after each summary line matches how resource_list prints them, so the number and
  // order of the resources are compared too.
  for (const std::string& line : SummaryLines(ExpectedProgramResources(archive)))
    expected += line + "\n";
  EXPECT_EQ(result.output, expected);
}

INSTANTIATE_TEST_SUITE_P(Builds, WineProgramResources, ::testing::ValuesIn(WindowsBuilds()),
                         [](const ::testing::TestParamInfo<WindowsBuild>& info) {
                           return info.param.arch;
                         });

}  // namespace
}  // namespace orvandel::test_support
