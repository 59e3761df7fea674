#include "tests/host/cases/host_runs.h"

#include "tests/host/cases/messages.h"

namespace orvandel::testing {
namespace {

using enum VirtualMachine;

const HostVariant kProbe{"probe", kInstalled};
const HostVariant kNoVm{"no_vm", kNone};
const HostVariant kFakeVm{"fake_vm", kFake};
const HostVariant kMain1024{"main_1024", kInstalled};
const HostVariant kMain1025{"main_1025", kInstalled};
const HostVariant kMainUnterminated{"main_unterminated", kInstalled};
const HostVariant kNoMainResource{"no_main_resource", kInstalled};
const HostVariant kOtherClass{"other_class", kInstalled};
const HostVariant kBadMagic{"bad_magic", kInstalled};
const HostVariant kGapInArchive{"gap_in_archive", kInstalled};
const HostVariant kNoArchive{"no_archive", kInstalled};
const HostVariant kNotLoadable{"not_loadable", kInstalled};
const HostVariant kNoEntry{"no_entry", kInstalled};
const HostVariant kProgram{"program", kInstalled};

const std::string kNoArguments = "probe: 0 argument(s), no array\n";

// What the fake virtual machine prints: the request Launch was given, and each object when its
// last reference is released.
std::string Request(int count, const char* array) {
  return "request: size=<record size> main=Quorvane count=" + std::to_string(count) +
         " array=" + array + "\n";
}
const std::string kReleased = "launcher released\nfactory released\n";
const std::string kFactoryReleased = "factory released\n";

std::vector<HostRunCase> ArgumentCases() {
  return {
      {.name = "NoArgumentsGiveNoArray",
       .variant = kProbe,
       .arguments = {},
       .environment = {},
       .exit_code = 0,
       .output = kNoArguments},
      {.name = "QuotedTextWithABlankThenAPlainWord",
       .variant = kProbe,
       .arguments = {"two words", "plain"},
       .environment = {},
       .exit_code = 0,
       .output = "probe: 2 argument(s)\n[two words]\n[plain]\n"},
      {.name = "EmptyArguments",
       .variant = kProbe,
       .arguments = {"", "x", ""},
       .environment = {},
       .exit_code = 0,
       .output = "probe: 3 argument(s)\n[]\n[x]\n[]\n"},
      {.name = "QuotesInsideArguments",
       .variant = kProbe,
       .arguments = {"say \"hi\"", "\"", "a\"\"b", "\"two words\""},
       .environment = {},
       .exit_code = 0,
       .output = "probe: 4 argument(s)\n[say \"hi\"]\n[\"]\n[a\"\"b]\n[\"two words\"]\n"},
      {.name = "BackslashesBlanksAndTabs",
       .variant = kProbe,
       .arguments = {"ends with\\", "back\\slash\\\\", "\\\"", " lead", "tab\there"},
       .environment = {},
       .exit_code = 0,
       .output = "probe: 5 argument(s)\n[ends with\\]\n[back\\slash\\\\]\n[\\\"]\n[ lead]\n"
                 "[tab\there]\n"},
      {.name = "NonAsciiArguments",
       .variant = kProbe,
       .arguments = {"caf\xC3\xA9 \xE2\x82\xAC", "\xF0\x9F\x98\x80"},
       .environment = {},
       .exit_code = 0,
       .output = "probe: 2 argument(s)\n[caf\xC3\xA9 \xE2\x82\xAC]\n[\xF0\x9F\x98\x80]\n",
       .windows_output = "probe: 2 argument(s)\n[caf\xC3\xA9 \xE2\x82\xAC]\n[?\?]\n",
       .difference = "the arguments reach the host in the system code page: UTF-8 in our layer, "
                     "1252 under Wine, which has no character beyond the Basic Multilingual "
                     "Plane: each of its two UTF-16 units becomes '?'"},
      {.name = "WildcardsAreNotExpanded",
       .variant = kProbe,
       .arguments = {"*.txt", "?.txt", "[ab].txt"},
       .environment = {},
       .exit_code = 0,
       .output = "probe: 3 argument(s)\n[*.txt]\n[?.txt]\n[[ab].txt]\n",
       .files = {"a.txt", "b.txt"}},
      {.name = "ProgramNameWithQuotesIsNotPassedOn",
       .variant = kProbe,
       .arguments = {"x", "y"},
       .environment = {},
       .exit_code = 0,
       .output = "probe: 2 argument(s)\n[x]\n[y]\n",
       .program_name = "my \"dir\"/prog",
       .on_windows = false,
       .difference = "a Windows program name cannot hold a double quote"},
      {.name = "ProgramNameStartingWithAQuoteIsNotPassedOn",
       .variant = kProbe,
       .arguments = {"a", "b c"},
       .environment = {},
       .exit_code = 0,
       .output = "probe: 2 argument(s)\n[a]\n[b c]\n",
       .program_name = "\"prog",
       .on_windows = false,
       .difference = "a Windows program name cannot hold a double quote"},
      {.name = "ProgramCarriesTheStandInEntry",
       .variant = kProgram,
       .arguments = {"ignored argument"},
       .environment = {},
       .exit_code = 0,
       .output = "probe: 1 argument(s)\n[ignored argument]\n",
       .on_linux = false,
       .difference = "on Linux the program's archive carries the application itself, whose "
                     "window tests/host/host_process_test.cpp starts"},
  };
}

// The outcomes of the application and of the real virtual machine's launch.
std::vector<HostRunCase> LaunchCases() {
  return {
      {.name = "LauncherStatusSFalseExitsWith0",
       .variant = kProbe,
       .arguments = {},
       .environment = {"ORVANDEL_PROBE_STATUS=1"},
       .exit_code = 0,
       .output = kNoArguments},
      {.name = "LauncherStatusEFailExitsWith1",
       .variant = kProbe,
       .arguments = {},
       .environment = {"ORVANDEL_PROBE_STATUS=80004005"},
       .exit_code = 1,
       .output = kNoArguments},
      {.name = "EntryThatThrowsPrintsItsTextAndOneLineEnd",
       .variant = kProbe,
       .arguments = {},
       .environment = {"ORVANDEL_PROBE_THROW=the probe failed on purpose"},
       .exit_code = 1,
       .output = kNoArguments + "Quorvane: the probe failed on purpose\n"},
      {.name = "NoVirtualMachine",
       .variant = kNoVm,
       .arguments = {"ignored"},
       .environment = {},
       .exit_code = 1,
       .output = kVmNotFound},
      {.name = "MainClassOf1024BytesIsAccepted",
       .variant = kMain1024,
       .arguments = {},
       .environment = {},
       .exit_code = 0,
       .output = kNoArguments},
      {.name = "MainClassOf1025BytesIsRefused",
       .variant = kMain1025,
       .arguments = {},
       .environment = {},
       .exit_code = 1,
       .output = kNoMainClass},
      {.name = "MainClassWithoutZeroByteEndsAtItsLastByte",
       .variant = kMainUnterminated,
       .arguments = {},
       .environment = {},
       .exit_code = 0,
       .output = kNoArguments},
      {.name = "NoMainClassResource",
       .variant = kNoMainResource,
       .arguments = {},
       .environment = {},
       .exit_code = 1,
       .output = kNoMainClass},
      {.name = "ArchiveWithoutTheMainClass",
       .variant = kOtherClass,
       .arguments = {},
       .environment = {},
       .exit_code = 1,
       .output = kClassNotFound},
      {.name = "ArchiveWithBadMagic",
       .variant = kBadMagic,
       .arguments = {},
       .environment = {},
       .exit_code = 1,
       .output = kBadClassResource},
      {.name = "ArchiveWithAGapBeforeItsData",
       .variant = kGapInArchive,
       .arguments = {},
       .environment = {},
       .exit_code = 1,
       .output = kBadClassResource},
      {.name = "NoArchiveResource",
       .variant = kNoArchive,
       .arguments = {},
       .environment = {},
       .exit_code = 1,
       .output = kBadClassResource},
      {.name = "EntryWithoutTheApplicationEntry",
       .variant = kNoEntry,
       .arguments = {},
       .environment = {},
       .exit_code = 1,
       .output = "Quorvane has no entry orvandel_main\n"},
      {.name = "EntryThatCannotBeLoadedSaysWhyOnOneLine",
       .variant = kNotLoadable,
       .arguments = {},
       .environment = {},
       .exit_code = 1,
       .output = "cannot load Quorvane: ",
       .check = OutputCheck::kOneLineStartingWith},
  };
}

// Every row of the start-up's and the launcher thread's failure tables, through a virtual
// machine whose steps give the chosen status; what is released, and in which order.
std::vector<HostRunCase> FailureTableCases() {
  return {
      {.name = "ClassObjectRefused",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=class_object=80040154"},
       .exit_code = 1,
       .output = kVmNotFound},
      {.name = "ClassObjectPositiveStatus",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=class_object=1"},
       .exit_code = 0,
       .output = kVmNotFound},
      {.name = "CreateInstanceRefused",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=create_instance=80004002"},
       .exit_code = 1,
       .output = kVmUnsupported + kFactoryReleased},
      {.name = "CreateInstancePositiveStatus",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=create_instance=1"},
       .exit_code = 0,
       .output = kVmUnsupported + kFactoryReleased},
      {.name = "UseClassArchiveFails",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=use_archive=80004005"},
       .exit_code = 1,
       .output = kBadClassResource + kReleased},
      {.name = "UseClassArchivePositiveStatus",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=use_archive=1"},
       .exit_code = 0,
       .output = kBadClassResource + kReleased},
      {.name = "LaunchCannotFindTheClass",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=launch=80070002"},
       .exit_code = 1,
       .output = Request(0, "null") + kClassNotFound + kReleased},
      {.name = "LaunchOtherFailureWithoutErrorObject",
       .variant = kFakeVm,
       .arguments = {"a"},
       .environment = {"ORVANDEL_FAKE_VM=launch=8007000E"},
       .exit_code = 1,
       .output = Request(1, "set") + kReleased},
      {.name = "LaunchPositiveStatus",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=launch=2"},
       .exit_code = 0,
       .output = Request(0, "null") + kReleased},
      {.name = "LaunchSucceeds",
       .variant = kFakeVm,
       .arguments = {"one", "two"},
       .environment = {},
       .exit_code = 0,
       .output = Request(2, "set") + kReleased},
      {.name = "ErrorObjectWithText",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=error_text=0"},
       .exit_code = 1,
       .output = Request(0, "null") + "fake error text\nerror object released\n" + kReleased},
      {.name = "ErrorObjectWhoseTextFails",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=error_text=80004005"},
       .exit_code = 1,
       .output = Request(0, "null") + "error object released\n" + kReleased},
  };
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

const std::vector<HostRunCase>& HostRunCases() {
  static const std::vector<HostRunCase> cases = [] {
    std::vector<HostRunCase> all = ArgumentCases();
    for (auto part : {LaunchCases(), FailureTableCases()})
      all.insert(all.end(), part.begin(), part.end());
    return all;
  }();
  return cases;
}

bool RunsOn(const HostRunCase& c, Platform platform) {
  return platform == Platform::kLinux ? c.on_linux : c.on_windows;
}

std::string ExpectedOutput(const HostRunCase& c, Platform platform, int pointer_bits) {
  std::string output =
      platform == Platform::kWindows && !c.windows_output.empty() ? c.windows_output : c.output;
  // The request record: seven fields of 32 bits, two of them pointers, which with 64 bits
  // are aligned to 8 bytes.
  output = ReplaceAll(output, "<record size>", pointer_bits == 32 ? "28" : "40");
  if (platform == Platform::kWindows)
    output = ReplaceAll(output, "\n", "\r\n");
  return output;
}

}  // namespace orvandel::testing
