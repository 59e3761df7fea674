#include "tests/host/cases/host_runs.h"

#include "tests/host/cases/messages.h"

namespace orvandel::test_support {
namespace {

using enum VirtualMachine;

// The second member says which virtual machine the run meets: the installed one, none, or the fake
// one whose steps take their status from ORVANDEL_FAKE_VM.
const HostVariant kProbe{"probe", kInstalled};
const HostVariant kNoVm{"no_vm", kNone};
const HostVariant kFakeVm{"fake_vm", kFake};
// This variant and the next stand on the two sides of the limit for the main class: 1024 bytes are
// accepted, 1025 are refused with the same message as a missing resource.
const HostVariant kMain1024{"main_1024", kInstalled};
const HostVariant kMain1025{"main_1025", kInstalled};
// The main class here has no closing zero byte. The run must still succeed, so the host has to
// take the end from the resource's size and not look for a zero.
const HostVariant kMainUnterminated{"main_unterminated", kInstalled};
const HostVariant kNoMainResource{"no_main_resource", kInstalled};
// The archive is well formed but lacks the main class, which gives kClassNotFound. The two damaged
// archives and the absent one below give kBadClassResource instead.
const HostVariant kOtherClass{"other_class", kInstalled};
const HostVariant kBadMagic{"bad_magic", kInstalled};
const HostVariant kGapInArchive{"gap_in_archive", kInstalled};
const HostVariant kNoArchive{"no_archive", kInstalled};
// Here the loading itself fails, while the next variant loads but has no orvandel_main; the two
// end with different messages.
const HostVariant kNotLoadable{"not_loadable", kInstalled};
const HostVariant kNoEntry{"no_entry", kInstalled};
const HostVariant kProgram{"program", kInstalled};

// The probe says "no array" when it gets no arguments, so a run that passed an empty array instead
// of none would be noticed.
const std::string kNoArguments = "probe: 0 argument(s), no array\n";

// What the fake virtual machine prints: the request Launch was given, and each object when its
// last reference is released; and what the fault points print when a thread leaves COM.
std::string Request(int count, const char* array) {
  // The record size depends on the pointer size, so a placeholder stands here until ExpectedOutput
  // fills it in. `count` is the number of arguments converted, which can be lower than the number
  // given, and `array` is "set" or "null".
  return "request: size=<record size> main=Quorvane count=" + std::to_string(count) +
         " array=" + array + "\n";
}
// These strings are built from one another, and constants in one source file are initialized in
// the order they are defined. A string moved above one it uses would read it before it is
// constructed.
const std::string kMainLeft = "main thread left COM\n";
const std::string kThreadLeft = "launcher thread left COM\n";
// Stands alone in the rows where CreateInstance gives no launch interface: only the factory is
// there to release before the main thread leaves COM.
const std::string kFactoryReleased = "factory released\n" + kMainLeft;
// The main thread's end once it has both interfaces: the launch interface, then the factory,
// then COM.
const std::string kReleased = "launcher released\n" + kFactoryReleased;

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
  // Statuses in the environment are hexadecimal HRESULTs, and the sign decides the exit code:
  // 80004005 has the top bit set and gives 1, while 1 is S_FALSE, a success code, and gives 0. The
  // probe prints its arguments before it returns or throws, so kNoArguments comes first in those
  // rows. For the entry that cannot be loaded only the start of the line is compared, as the
  // reason after it is not fixed.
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
// machine whose steps give the chosen status and the fault points of the platform's calls
// (tests/host/faults); what is released and undone, and in which order.
std::vector<HostRunCase> FailureTableCases() {
  // Each output is a sum in order of time, so a part left out is a claim too: a thread whose
  // CoInitialize fails never prints that it left COM. Steps count any status but 0 as failed, yet
  // the exit code follows the sign: class_object=1 prints kVmNotFound and exits with 0.
  // nothrow_new=N fails the Nth allocation: 1 is the array, giving count 0 and "null"; 2 is the
  // first argument, giving count 0 and "set"; 3 is the second, giving count 1. The launch still
  // goes ahead in all three.
  return {
      {.name = "MainThreadCoInitializeFails",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_HOST_FAULT=co_initialize_main=8000FFFF"},
       .exit_code = 1,
       .output = kVmUnsupported},
      {.name = "ClassObjectRefused",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=class_object=80040154"},
       .exit_code = 1,
       .output = kVmNotFound + kMainLeft},
      {.name = "ClassObjectPositiveStatus",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=class_object=1"},
       .exit_code = 0,
       .output = kVmNotFound + kMainLeft},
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
      {.name = "CreateThreadFails",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_HOST_FAULT=create_thread=8"},
       .exit_code = 1,
       .output = kVmUnsupported + kReleased},
      {.name = "CreateThreadFailsWithoutALastErrorCode",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_HOST_FAULT=create_thread=0"},
       .exit_code = 0,
       .output = kVmUnsupported + kReleased},
      {.name = "LauncherThreadCoInitializeSFalse",
       .variant = kFakeVm,
       .arguments = {"a"},
       .environment = {"ORVANDEL_HOST_FAULT=co_initialize_thread=1"},
       .exit_code = 0,
       .output = kReleased},
      {.name = "LauncherThreadCoInitializeFails",
       .variant = kFakeVm,
       .arguments = {"a"},
       .environment = {"ORVANDEL_HOST_FAULT=co_initialize_thread=80010106"},
       .exit_code = 1,
       .output = kReleased},
      {.name = "ArgumentArrayCannotBeAllocated",
       .variant = kFakeVm,
       .arguments = {"a", "b"},
       .environment = {"ORVANDEL_HOST_FAULT=nothrow_new=1"},
       .exit_code = 0,
       .output = kVmUnsupported + Request(0, "null") + kThreadLeft + kReleased},
      {.name = "FirstArgumentCannotBeConverted",
       .variant = kFakeVm,
       .arguments = {"a", "b"},
       .environment = {"ORVANDEL_HOST_FAULT=nothrow_new=2"},
       .exit_code = 0,
       .output = Request(0, "set") + kThreadLeft + kReleased},
      {.name = "LaterArgumentCannotBeConverted",
       .variant = kFakeVm,
       .arguments = {"a", "b", "c"},
       .environment = {"ORVANDEL_HOST_FAULT=nothrow_new=3"},
       .exit_code = 0,
       .output = Request(1, "set") + kThreadLeft + kReleased},
      {.name = "UseClassArchiveFails",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=use_archive=80004005"},
       .exit_code = 1,
       .output = kBadClassResource + kThreadLeft + kReleased},
      {.name = "UseClassArchivePositiveStatus",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=use_archive=1"},
       .exit_code = 0,
       .output = kBadClassResource + kThreadLeft + kReleased},
      {.name = "LaunchCannotFindTheClass",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=launch=80070002"},
       .exit_code = 1,
       .output = Request(0, "null") + kClassNotFound + kThreadLeft + kReleased},
      {.name = "LaunchOtherFailureWithoutErrorObject",
       .variant = kFakeVm,
       .arguments = {"a"},
       .environment = {"ORVANDEL_FAKE_VM=launch=8007000E"},
       .exit_code = 1,
       .output = Request(1, "set") + kThreadLeft + kReleased},
      {.name = "LaunchPositiveStatus",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=launch=2"},
       .exit_code = 0,
       .output = Request(0, "null") + kThreadLeft + kReleased},
      {.name = "LaunchSucceeds",
       .variant = kFakeVm,
       .arguments = {"one", "two"},
       .environment = {},
       .exit_code = 0,
       .output = Request(2, "set") + kThreadLeft + kReleased},
      {.name = "ErrorObjectWithText",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=error_text=0"},
       .exit_code = 1,
       .output = Request(0, "null") + "fake error text\nerror object released\n" + kThreadLeft +
                 kReleased},
      {.name = "ErrorObjectWhoseTextFails",
       .variant = kFakeVm,
       .arguments = {},
       .environment = {"ORVANDEL_FAKE_VM=error_text=80004005"},
       .exit_code = 1,
       .output = Request(0, "null") + "error object released\n" + kThreadLeft + kReleased},
  };
}

// Works on its own copy of `text`. `from` must not be empty: an empty string is found at every
// position, and the loop would go on inserting without end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, which matters when `to` contains `from`. With
  // "\n" to "\r\n", "a\n" is matched at 1, becomes "a\r\n", and the next search starts at 3;
  // starting at 1 again would find the same line feed for ever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// The reference stays valid until the program ends, so callers may keep pointers to the cases.
const std::vector<HostRunCase>& HostRunCases() {
  // A local static is built at the first call and only once, even if several threads call at the
  // same time.
  static const std::vector<HostRunCase> cases = [] {
    std::vector<HostRunCase> all = ArgumentCases();
    // The parts are appended behind the argument cases in the order listed, so the order of the
    // whole list is fixed: arguments, launches, failure tables.
    for (auto part : {LaunchCases(), FailureTableCases()})
      all.insert(all.end(), part.begin(), part.end());
    return all;
  }();
  return cases;
}

bool RunsOn(const HostRunCase& c, Platform platform) {
  // Any platform other than kLinux is answered by on_windows, so a third one added to the enum
  // would silently count as Windows.
  return platform == Platform::kLinux ? c.on_linux : c.on_windows;
}

// A `pointer_bits` of 32 gives a record of 7 * 4 = 28 bytes. Any other value is taken as 64: five
// plain fields and two pointers make 5 * 4 + 2 * 8 = 36, and the 8-byte alignment brings that to
// 40.
std::string ExpectedOutput(const HostRunCase& c, Platform platform, int pointer_bits) {
  // An empty windows_output means that the common text holds on Windows too. A row therefore
  // cannot use that field to expect no output on Windows alone.
  std::string output =
      platform == Platform::kWindows && !c.windows_output.empty() ? c.windows_output : c.output;
  // The request record: seven fields of 32 bits, two of them pointers, which with 64 bits
  // are aligned to 8 bytes.
  output = ReplaceAll(output, "<record size>", pointer_bits == 32 ? "28" : "40");
  // Rows are written with bare line feeds, windows_output included. One that already held "\r\n"
  // would come out of this step as "\r\r\n" and match nothing the host prints.
  if (platform == Platform::kWindows)
    output = ReplaceAll(output, "\n", "\r\n");
  return output;
}

}  // namespace orvandel::test_support
