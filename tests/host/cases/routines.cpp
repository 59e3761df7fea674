/*
 * Holds the expected reports of the routine cases as plain data; nothing here calls a routine.
 * Three builders make the COM and message cases, the resource cases and the text cases, and
 * RoutineCases joins them in that order into one list. FindRoutineCase looks a case up in that
 * list, and ExpectedResult picks its text for a platform. The expected texts spell out whole
 * reports, so they must follow the wording that RunRoutine produces.
 */
#include "tests/host/cases/routines.h"

#include "tests/host/cases/messages.h"

namespace orvandel::test_support {
namespace {

using enum Routine;

const char* const kCodePage =
    "the system code page is UTF-8 in our layer, 1252 (Western European) under Wine";

// The numbers are the platform's codes as printed: 0x800401F0 is CO_E_NOTINITIALIZED, 1444 is
// ERROR_INVALID_THREAD_ID, and -2147467259 is 0x80004005 shown as a signed 32-bit number.
std::vector<RoutineCase> ComAndMessageCases() {
  return {
      {.name = "CoInitializeIsSOkThenSFalse",
       .routine = kCoInitializeTwice,
       .expected = "0x00000000 0x00000001, then 0x00000000"},
      {.name = "ClassObjectNeedsCoInitialize",
       .routine = kClassObjectWithoutCom,
       .expected = "0x800401F0, object null"},
      {.name = "PostingNeedsTheThreadsQueue",
       .routine = kPostToThreadWithoutQueue,
       .expected = "0 1444"},
      {.name = "CoInitializeGivesAQueueThatPumpMessagesEmpties",
       .routine = kQuitEndsPumpMessages,
       .expected = "posted 1 1, PumpMessages -2147467259"},
  };
}

// Takes the count from the text, so the two cannot disagree: seven x give "returned 7: xxxxxxx".
// Empty text would leave a colon and a blank after the 0, so the empty cases write "returned 0"
// out.
std::string Returned(const std::string& text) {
  return "returned " + std::to_string(text.size()) + ": " + text;
}

// LoadString's size includes the terminator: 512 leaves room for 511 of the 600 characters, 8 for
// seven. RCDATA needs no such room, so 1024 bytes exactly fill a capacity of 1024.
std::vector<RoutineCase> ResourceCases() {
  // String n is stored in block n / 16 + 1, so 256 and 262 share block 17. That makes 17 the
  // identifier of a resource of another type, which a lookup that ignored the type would find.
  return {
      {.name = "LoadStringCutsALongTextTo511",
       .routine = kLoadString,
       .id = 300,
       .size = 512,
       .expected = Returned(std::string(511, 'x'))},
      {.name = "LoadStringIntoASmallBuffer",
       .routine = kLoadString,
       .id = 300,
       .size = 8,
       .expected = Returned("xxxxxxx")},
      {.name = "LoadStringOfAMessage",
       .routine = kLoadString,
       .id = 256,
       .size = 512,
       .expected = Returned(kVmUnsupported)},
      {.name = "LoadStringOfAnEmptyEntry",
       .routine = kLoadString,
       .id = 262,
       .size = 512,
       .expected = "returned 0"},
      {.name = "LoadStringOfAMissingBlock",
       .routine = kLoadString,
       .id = 4000,
       .size = 512,
       .expected = "returned 0"},
      {.name = "LoadRcDataAsLargeAsTheCapacityFits",
       .routine = kLoadRcData,
       .id = 2000,
       .size = 1024,
       .expected = "returned 1, size 1024: " + std::string(1024, 'r')},
      {.name = "LoadRcDataLargerIsRefusedWithItsRealSize",
       .routine = kLoadRcData,
       .id = 2001,
       .size = 1024,
       .expected = "returned 0, size 1025, buffer untouched"},
      {.name = "LoadRcDataMainClassIsNineBytes",
       .routine = kLoadRcData,
       .id = 1001,
       .size = 1024,
       .expected = "returned 1, size 9: Quorvane\\x00"},
      {.name = "LoadRcDataMissingGivesSizeZero",
       .routine = kLoadRcData,
       .id = 2002,
       .size = 16,
       .expected = "returned 0, size 0, buffer untouched"},
      {.name = "LoadRcDataStringBlockIsNotRcData",
       .routine = kLoadRcData,
       .id = 17,
       .size = 16,
       .expected = "returned 0, size 0, buffer untouched"},
      {.name = "LoadRcDataWithoutBufferLeavesSizeUntouched",
       .routine = kLoadRcDataWithoutBuffer,
       .id = 1001,
       .expected = "returned 0, size 77"},
  };
}

// Leaves windows_expected empty, so one result holds for both platforms. The count leaves out the
// terminator, which the units show as the last 0000.
RoutineCase Utf8(const char* name, std::string bytes, std::string expected) {
  return {.name = name, .routine = kUtf8ToWide, .bytes = std::move(bytes), .expected = expected};
}

// The bytes after a lead are only masked to six bits: C3 28 gives 3 * 64 + 0x28 = 00E8. F0 9F 98
// is taken as three bytes, 0x1F * 64 + 0x18 = 07D8; the remaining 80 then forms a group with A and
// B, 1 * 64 + 2 = 0042, which only happens to be the letter B. That literal is split before AB
// because the hex escape would take both letters as digits.
std::vector<RoutineCase> TextCases() {
  // For WideToAnsi, -1 converts up to the terminator and a positive size exactly that many units:
  // 3 of "abcdef" gets a zero added, 3 of "ab\0" already ends in one. Texts with a zero inside
  // need an explicit length, or the string would stop there.
  return {
      Utf8("Utf8ToWideMainClassName", "Quorvane",
           "count 8: 0051 0075 006F 0072 0076 0061 006E 0065 0000"),
      Utf8("Utf8ToWideEmpty", "", "count 0: 0000"),
      Utf8("Utf8ToWideTwoByteGroup", "\xC3\xA9", "count 1: 00E9 0000"),
      Utf8("Utf8ToWideThreeByteGroup", "\xE2\x82\xAC", "count 1: 20AC 0000"),
      Utf8("Utf8ToWideSecondByteUnchecked", "\xC3\x28", "count 1: 00E8 0000"),
      Utf8("Utf8ToWideFourByteLeadIsAGroupOfThree",
           "\xF0\x9F\x98\x80"
           "AB",
           "count 2: 07D8 0042 0000"),
      Utf8("Utf8ToWideIncompleteGroupAtTheEndGivesNothing", "\x41\xC3", "count 1: 0041 0000"),
      Utf8("Utf8ToWideIncompleteThreeGroupGivesNothing", "A\xE2\x82", "count 1: 0041 0000"),
      Utf8("Utf8ToWideStrayContinuationStartsAGroupOfThree", "\x81\x82\x83Z",
           "count 2: 1083 005A 0000"),
      Utf8("Utf8ToWideLeadFFKeepsOnlyItsLowFourBits", "\xFF\xBF\xBF", "count 1: FFFF 0000"),
      {.name = "AnsiToWidePlain",
       .routine = kAnsiToWide,
       .bytes = "two words",
       .expected = "0x00000000: 0074 0077 006F 0020 0077 006F 0072 0064 0073 0000"},
      {.name = "AnsiToWideEmpty",
       .routine = kAnsiToWide,
       .bytes = "",
       .expected = "0x00000000: 0000"},
      {.name = "AnsiToWideAccented",
       .routine = kAnsiToWide,
       .bytes = "caf\xC3\xA9",
       .expected = "0x00000000: 0063 0061 0066 00E9 0000",
       .windows_expected = "0x00000000: 0063 0061 0066 00C3 00A9 0000",
       .difference = kCodePage},
      {.name = "AnsiToWideByte80",
       .routine = kAnsiToWide,
       .bytes = "\x80",
       .expected = "0x00000000: FFFD 0000",
       .windows_expected = "0x00000000: 20AC 0000",
       .difference = kCodePage},
      {.name = "AnsiToWideBeyondTheBasicPlane",
       .routine = kAnsiToWide,
       .bytes = "\xF0\x9F\x98\x80",
       .expected = "0x00000000: D83D DE00 0000",
       .windows_expected = "0x00000000: 00F0 0178 02DC 20AC 0000",
       .difference = kCodePage},
      {.name = "WideToAnsiCountedTextGetsATerminator",
       .routine = kWideToAnsi,
       .units = u"abcdef",
       .size = 3,
       .expected = "0x00000000: 61 62 63 00"},
      {.name = "WideToAnsiCountedTextWithItsTerminator",
       .routine = kWideToAnsi,
       .units = std::u16string(u"ab\0", 3),
       .size = 3,
       .expected = "0x00000000: 61 62 00"},
      {.name = "WideToAnsiLengthZeroIsUnexpected",
       .routine = kWideToAnsi,
       .units = u"abc",
       .size = 0,
       .expected = "0x8000FFFF, out null"},
      {.name = "WideToAnsiAccented",
       .routine = kWideToAnsi,
       .units = u"caf\u00E9",
       .size = -1,
       .expected = "0x00000000: 63 61 66 C3 A9 00",
       .windows_expected = "0x00000000: 63 61 66 E9 00",
       .difference = kCodePage},
      {.name = "WideToAnsiLoneSurrogate",
       .routine = kWideToAnsi,
       .units = std::u16string({u'a', static_cast<char16_t>(0xD800), u'b'}),
       .size = -1,
       .expected = "0x00000000: 61 EF BF BD 62 00",
       .windows_expected = "0x00000000: 61 3F 62 00",
       .difference = "a character that the system code page cannot hold: U+FFFD in UTF-8 (our "
                     "layer), '?' in 1252 (Wine)"},
      {.name = "AutomationStringKnowsItsLength",
       .routine = kAutomationString,
       .units = std::u16string(u"a\0b", 3),
       .size = 3,
       .expected = "length 3, unit 3 is 0"},
  };
}

}  // namespace

// The list is built once, at the first call, and kept until the program ends, so references and
// pointers into it stay valid.
const std::vector<RoutineCase>& RoutineCases() {
  static const std::vector<RoutineCase> cases = [] {
    std::vector<RoutineCase> all = ComAndMessageCases();
    for (auto part : {ResourceCases(), TextCases()})
      all.insert(all.end(), part.begin(), part.end());
    return all;
  }();
  return cases;
}

// Names must be unique, since the first match is returned.
const RoutineCase* FindRoutineCase(const std::string& name) {
  for (const RoutineCase& c : RoutineCases()) {
    if (name == c.name)
      return &c;
  }
  return nullptr;
}

// An empty windows_expected means no difference: AnsiToWideByte80 gives 20AC on Windows and FFFD
// on Linux, while AnsiToWidePlain gives one text for both.
std::string ExpectedResult(const RoutineCase& c, Platform platform) {
  if (platform == Platform::kWindows && !c.windows_expected.empty())
    return c.windows_expected;
  return c.expected;
}

}  // namespace orvandel::test_support
