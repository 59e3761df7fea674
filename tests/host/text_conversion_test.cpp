// The host's UTF-8 decoder (with its own simple table) and its ANSI conversions.
#include <gtest/gtest.h>

#include <string>

#include "host/ansi_text.h"
#include "host/utf8_text.h"

namespace {

struct DecoderCase {
  const char* name;
  std::string bytes;  // the terminator is added by the test
  std::u16string units;
};

void PrintTo(const DecoderCase& c, std::ostream* out) {
  *out << c.name;
}

class Decoder : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(Decoder, DecodesByItsTable) {
  const DecoderCase& c = GetParam();
  EXPECT_EQ(CountUtf8Units(c.bytes.c_str()), static_cast<int>(c.units.size()));
  LPWSTR wide = Utf8ToWide(c.bytes.c_str());
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), c.units);
  EXPECT_EQ(wide[c.units.size()], 0);
  LocalFree(wide);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Decoder,
    ::testing::Values(DecoderCase{"MainClassName", "Quorvane", u"Quorvane"},
                      DecoderCase{"Empty", "", u""},
                      DecoderCase{"TwoByteGroup", "\xC3\xA9", u"\u00E9"},
                      DecoderCase{"ThreeByteGroup", "\xE2\x82\xAC", u"\u20AC"},
                      DecoderCase{"SecondByteUnchecked", "\xC3\x28", u"\u00E8"},
                      DecoderCase{"FourByteLeadIsAGroupOfThree",
                                  "\xF0\x9F\x98\x80"
                                  "AB",
                                  u"\u07D8\u0042"},
                      DecoderCase{"IncompleteGroupAtTheEndGivesNothing", "\x41\xC3", u"A"},
                      DecoderCase{"IncompleteThreeGroupGivesNothing", "A\xE2\x82", u"A"},
                      DecoderCase{"StrayContinuationStartsAGroupOfThree", "\x81\x82\x83Z",
                                  u"\u1083Z"},
                      DecoderCase{"LeadFFKeepsOnlyItsLowFourBits", "\xFF\xBF\xBF", u"\uFFFF"}),
    [](const ::testing::TestParamInfo<DecoderCase>& info) { return std::string(info.param.name); });

TEST(Decoder, MainClassNameBufferHoldsNineUnits) {
  LPWSTR wide = Utf8ToWide("Quorvane");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(CountUtf8Units("Quorvane"), 8);
  EXPECT_EQ(wide[8], 0);
  LocalFree(wide);
}

TEST(Decoder, DecodeWritesExactlyCountUnits) {
  WCHAR out[4] = {0x1111, 0x2222, 0x3333, 0x4444};
  DecodeUtf8("ab\xC3\xA9", 2, out);
  EXPECT_EQ(out[0], u'a');
  EXPECT_EQ(out[1], u'b');
  EXPECT_EQ(out[2], 0x3333);
  DecodeUtf8("zz", 0, out);
  DecodeUtf8("zz", -1, out);
  EXPECT_EQ(out[0], u'a');
}

TEST(Decoder, NoByteAfterTheTerminatorIsRead) {
  // The bytes after the zero would make a group; the decoder must stop at the zero.
  const char text[] = {'A', '\xE2', '\0', '\x82', '\xAC', '\0'};
  EXPECT_EQ(CountUtf8Units(text), 1);
}

struct AnsiCase {
  const char* name;
  std::string ansi;
  std::u16string wide;
};

void PrintTo(const AnsiCase& c, std::ostream* out) {
  *out << c.name;
}

class AnsiConversion : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiConversion, GoesBothWays) {
  const AnsiCase& c = GetParam();
  LPWSTR wide = nullptr;
  ASSERT_EQ(AnsiToWide(c.ansi.c_str(), &wide), S_OK);
  EXPECT_EQ(std::u16string(wide), c.wide);
  LPSTR ansi = nullptr;
  ASSERT_EQ(WideToAnsi(wide, -1, &ansi), S_OK);
  EXPECT_EQ(std::string(ansi), c.ansi);
  ::operator delete(ansi);
  ::operator delete(wide);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiConversion,
    ::testing::Values(AnsiCase{"Plain", "two words", u"two words"}, AnsiCase{"Empty", "", u""},
                      AnsiCase{"Accented", "caf\xC3\xA9", u"caf\u00E9"},
                      AnsiCase{"BeyondTheBasicPlane", "\xF0\x9F\x98\x80", u"\U0001F600"}),
    [](const ::testing::TestParamInfo<AnsiCase>& info) { return std::string(info.param.name); });

TEST(AnsiConversion, CountedTextWithoutTerminatorGetsOne) {
  const std::u16string text = u"abcdef";
  LPSTR ansi = reinterpret_cast<LPSTR>(1);
  ASSERT_EQ(WideToAnsi(text.data(), 3, &ansi), S_OK);
  EXPECT_EQ(std::string(ansi, 4), std::string("abc\0", 4));
  ::operator delete(ansi);
}

TEST(AnsiConversion, CountedTextWithItsTerminatorIsCopiedAsIs) {
  const char16_t text[] = u"ab";
  LPSTR ansi = nullptr;
  ASSERT_EQ(WideToAnsi(text, 3, &ansi), S_OK);
  EXPECT_EQ(std::string(ansi, 3), std::string("ab\0", 3));
  ::operator delete(ansi);
}

TEST(AnsiConversion, LengthZeroIsUnexpectedAndLeavesOutNull) {
  LPSTR ansi = reinterpret_cast<LPSTR>(1);
  EXPECT_EQ(WideToAnsi(u"abc", 0, &ansi), E_UNEXPECTED);
  EXPECT_EQ(ansi, nullptr);
}

TEST(AnsiConversion, IllFormedBytesBecomeReplacementCharacters) {
  LPWSTR wide = nullptr;
  ASSERT_EQ(AnsiToWide("a\xFF"
                       "b",
                       &wide),
            S_OK);
  EXPECT_EQ(std::u16string(wide), u"a\uFFFDb");
  ::operator delete(wide);
}

TEST(AnsiConversion, LoneSurrogateBecomesAReplacementCharacter) {
  const char16_t text[] = {u'a', 0xD800, u'b', 0};
  LPSTR ansi = nullptr;
  ASSERT_EQ(WideToAnsi(text, -1, &ansi), S_OK);
  EXPECT_EQ(std::string(ansi),
            "a\xEF\xBF\xBD"
            "b");
  ::operator delete(ansi);
}

}  // namespace
