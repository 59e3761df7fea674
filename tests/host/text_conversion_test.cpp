// The host's UTF-8 decoder and ANSI conversions where our layer's code page (UTF-8) matters. The
// decoder's table and each conversion's results are among the shared routine cases
// (tests/host/cases/routines.cpp), run against the system's services too.
#include <gtest/gtest.h>

#include <string>

#include "host/ansi_text.h"
#include "host/utf8_text.h"

namespace {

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

// With UTF-8 as the code page, every text goes there and back unchanged.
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

}  // namespace
