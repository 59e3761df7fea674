// The host as a whole process on Linux: the shared cases (tests/host/cases/host_runs.cpp), each
// on a variant of the executable that differs from the real one in one resource, the virtual
// machine, or the module its archive carries; and the real program with the application.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/cases/host_runs.h"
#include "tests/host/host_run_expectation.h"
#include "tests/host/process_runner.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

std::string ExecutableOf(const HostVariant& variant) {
  if (std::string(variant.name) == "program")
    return ORVANDEL_PROGRAM;
  return std::string(HOST_VARIANT_DIR) + "/orvandel_host_" + variant.name;
}

std::vector<HostRunCase> LinuxCases() {
  std::vector<HostRunCase> cases;
  for (const HostRunCase& c : HostRunCases()) {
    if (RunsOn(c, Platform::kLinux))
      cases.push_back(c);
  }
  return cases;
}

class HostRun : public ::testing::TestWithParam<HostRunCase> {};

TEST_P(HostRun, PrintsItsMessageAndExitsWithItsCode) {
  const HostRunCase& c = GetParam();
  TempDir folder;
  MakeCaseFiles(c, folder.path());
  ProcessOptions options;
  options.environment = c.environment;
  options.working_directory = folder.path();
  options.program_name = c.program_name != nullptr ? c.program_name : "";
  const ProcessResult result = RunProcess(ExecutableOf(c.variant), c.arguments, options);
  ExpectHostRun(c, Platform::kLinux, static_cast<int>(8 * sizeof(void*)), result);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostRun, ::testing::ValuesIn(LinuxCases()),
                         [](const ::testing::TestParamInfo<HostRunCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(HostRun, QuotedArgumentFromAShellArrivesAsOne) {
  // The program name, then a quoted text with a blank inside and a plain word.
  const ProcessResult result =
      RunProcess("/bin/sh", {"-c", "\"$0\" \"two words\" plain", ExecutableOf({"probe", {}})});
  EXPECT_EQ(result.output, "probe: 2 argument(s)\n[two words]\n[plain]\n");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(RealProgram, StartsTheApplicationFromItsOwnArchive) {
  TempDir data;
  RunningProcess program(ORVANDEL_PROGRAM, {"ignored argument"},
                         {{"QT_QPA_PLATFORM=offscreen"}, data.path(), 0, ""});
  // The window's start-up writes the default required list into the data folder.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadBytes(data.File("test.txt")) != "alt.test" &&
         std::chrono::steady_clock::now() < deadline && program.Alive()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(ReadBytes(data.File("test.txt")), "alt.test");
  EXPECT_TRUE(Exists(data.File("websites.txt")));
  EXPECT_TRUE(program.Alive());  // The application runs until it is closed.
}

}  // namespace
}  // namespace orvandel::test_support
