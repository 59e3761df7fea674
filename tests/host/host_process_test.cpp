// The host as a whole process: each variant of the executable differs from the real one in one
// resource, the virtual machine, or the module its archive carries.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/process_runner.h"
#include "tests/support/temp_dir.h"

namespace orvandel::testing {
namespace {

const std::string kVmUnsupported = "The Java Virtual Machine does not support this application.\n";
const std::string kVmNotFound =
    "Unable to start the application.  The Java Virtual Machine cannot be found.\n";
const std::string kClassNotFound =
    "Unable to start the application.  Unable to locate class file.\n";
const std::string kBadClassResource = "Unable to start the application.  Invalid class resource.\n";
const std::string kNoMainClass = "Unable to start the application.  No main class specified.\n";
const std::string kProbeWithoutArguments = "probe: 0 argument(s), no array\n";

struct HostCase {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  int exit_code;
  std::string output;
};

void PrintTo(const HostCase& c, std::ostream* out) {
  *out << c.name;
}

class HostRun : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostRun, PrintsItsMessageAndExitsWithItsCode) {
  const HostCase& c = GetParam();
  const ProcessResult result = RunProcess(c.program, c.arguments, {c.environment, "", 60000});
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.exit_code, c.exit_code);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, HostRun,
    ::testing::Values(
        HostCase{"NoArgumentsGiveNoArray", HOST_PROBE, {}, {}, 0, kProbeWithoutArguments},
        HostCase{"TwoArgumentsInOrder",
                 HOST_PROBE,
                 {"two words", "plain"},
                 {},
                 0,
                 "probe: 2 argument(s)\n[two words]\n[plain]\n"},
        HostCase{"ArgumentsSurviveTheRunTimesParsing",
                 HOST_PROBE,
                 {"say \"hi\"\\", "", "back\\slash\\\\", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                  "tab\there"},
                 {},
                 0,
                 "probe: 5 argument(s)\n[say \"hi\"\\]\n[]\n[back\\slash\\\\]\n"
                 "[\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80]\n[tab\there]\n"},
        HostCase{"LauncherStatusSFalseExitsWith0",
                 HOST_PROBE,
                 {},
                 {"ORVANDEL_PROBE_STATUS=1"},
                 0,
                 kProbeWithoutArguments},
        HostCase{"LauncherStatusEFailExitsWith1",
                 HOST_PROBE,
                 {},
                 {"ORVANDEL_PROBE_STATUS=80004005"},
                 1,
                 kProbeWithoutArguments},
        HostCase{"EntryThatThrowsPrintsItsTextAndOneLineEnd",
                 HOST_PROBE,
                 {},
                 {"ORVANDEL_PROBE_THROW=the probe failed on purpose"},
                 1,
                 kProbeWithoutArguments + "Quorvane: the probe failed on purpose\n"},
        HostCase{"NoVirtualMachine", HOST_NO_VM, {"ignored"}, {}, 1, kVmNotFound},
        HostCase{
            "MainClassOf1024BytesIsAccepted", HOST_MAIN_1024, {}, {}, 0, kProbeWithoutArguments},
        HostCase{"MainClassOf1025BytesIsRefused", HOST_MAIN_1025, {}, {}, 1, kNoMainClass},
        HostCase{"MainClassWithoutZeroByteEndsAtItsLastByte",
                 HOST_MAIN_UNTERMINATED,
                 {},
                 {},
                 0,
                 kProbeWithoutArguments},
        HostCase{"NoMainClassResource", HOST_NO_MAIN_RESOURCE, {}, {}, 1, kNoMainClass},
        HostCase{"ArchiveWithoutTheMainClass", HOST_OTHER_CLASS, {}, {}, 1, kClassNotFound},
        HostCase{"ArchiveWithBadMagic", HOST_BAD_MAGIC, {}, {}, 1, kBadClassResource},
        HostCase{"ArchiveWithAGapBeforeItsData", HOST_GAP_IN_ARCHIVE, {}, {}, 1, kBadClassResource},
        HostCase{"NoArchiveResource", HOST_NO_ARCHIVE, {}, {}, 1, kBadClassResource},
        HostCase{"EntryWithoutTheApplicationEntry",
                 HOST_NO_ENTRY,
                 {},
                 {},
                 1,
                 "Quorvane has no entry orvandel_main\n"}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

// Every row of the start-up's and the launcher thread's failure tables, through a virtual
// machine whose steps give the chosen status.
const std::string kRequest =
    "request: size=" + std::to_string(sizeof(void*) == 4 ? 28 : 40) + " main=Quorvane count=";

INSTANTIATE_TEST_SUITE_P(
    FailureTables, HostRun,
    ::testing::Values(HostCase{"ClassObjectRefused",
                               HOST_FAKE_VM,
                               {},
                               {"ORVANDEL_FAKE_VM=class_object=80040154"},
                               1,
                               kVmNotFound},
                      HostCase{"ClassObjectPositiveStatus",
                               HOST_FAKE_VM,
                               {},
                               {"ORVANDEL_FAKE_VM=class_object=1"},
                               0,
                               kVmNotFound},
                      HostCase{"CreateInstanceRefused",
                               HOST_FAKE_VM,
                               {},
                               {"ORVANDEL_FAKE_VM=create_instance=80004002"},
                               1,
                               kVmUnsupported},
                      HostCase{"CreateInstancePositiveStatus",
                               HOST_FAKE_VM,
                               {},
                               {"ORVANDEL_FAKE_VM=create_instance=1"},
                               0,
                               kVmUnsupported},
                      HostCase{"UseClassArchiveFails",
                               HOST_FAKE_VM,
                               {},
                               {"ORVANDEL_FAKE_VM=use_archive=80004005"},
                               1,
                               kBadClassResource},
                      HostCase{"UseClassArchivePositiveStatus",
                               HOST_FAKE_VM,
                               {},
                               {"ORVANDEL_FAKE_VM=use_archive=1"},
                               0,
                               kBadClassResource},
                      HostCase{"LaunchCannotFindTheClass",
                               HOST_FAKE_VM,
                               {},
                               {"ORVANDEL_FAKE_VM=launch=80070002"},
                               1,
                               kRequest + "0 array=null\n" + kClassNotFound},
                      HostCase{"LaunchOtherFailureWithoutErrorObject",
                               HOST_FAKE_VM,
                               {"a"},
                               {"ORVANDEL_FAKE_VM=launch=8007000E"},
                               1,
                               kRequest + "1 array=set\n"},
                      HostCase{"LaunchPositiveStatus",
                               HOST_FAKE_VM,
                               {},
                               {"ORVANDEL_FAKE_VM=launch=2"},
                               0,
                               kRequest + "0 array=null\n"},
                      HostCase{"ErrorObjectWithText",
                               HOST_FAKE_VM,
                               {},
                               {"ORVANDEL_FAKE_VM=error_text=0"},
                               1,
                               kRequest + "0 array=null\nfake error text\nerror object released\n"},
                      HostCase{"ErrorObjectWhoseTextFails",
                               HOST_FAKE_VM,
                               {},
                               {"ORVANDEL_FAKE_VM=error_text=80004005"},
                               1,
                               kRequest + "0 array=null\nerror object released\n"}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

TEST(HostRun, QuotedArgumentFromAShellArrivesAsOne) {
  // The program name, then a quoted text with a blank inside and a plain word.
  const ProcessResult result =
      RunProcess("/bin/sh", {"-c", "\"$0\" \"two words\" plain", HOST_PROBE});
  EXPECT_EQ(result.output, "probe: 2 argument(s)\n[two words]\n[plain]\n");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(HostRun, EntryThatCannotBeLoadedSaysWhyOnOneLine) {
  const ProcessResult result = RunProcess(HOST_NOT_LOADABLE, {});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output.rfind("cannot load Quorvane: ", 0), 0u) << result.output;
  ASSERT_FALSE(result.output.empty());
  EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
}

TEST(RealProgram, StartsTheApplicationFromItsOwnArchive) {
  TempDir data;
  RunningProcess program(ORVANDEL_PROGRAM, {"ignored argument"},
                         {{"QT_QPA_PLATFORM=offscreen"}, data.path(), 0});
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
}  // namespace orvandel::testing
