// JSON strings from Latin-1 texts: every byte a character, the result valid UTF-8.
#include "app/cli/json_text.h"

#include <gtest/gtest.h>

namespace orvandel::cli {
namespace {

TEST(JsonString, Table) {
  struct Case {
    std::string latin1;
    std::string json;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"news.test ready", "\"news.test ready\""},
      {"Tom's \"<news>\" & co\\", "\"Tom's \\\"<news>\\\" & co\\\\\""},
      {"tab\tcr\rlf\n", "\"tab\\tcr\\rlf\\n\""},
      {std::string("nul\0bell\x07\x1f", 10), "\"nul\\u0000bell\\u0007\\u001f\""},
      {"\x7f", "\"\x7f\""},
      // Latin-1 letters and the bytes 0x80 and 0xff become their two-byte UTF-8 forms.
      {"Caf\xe9 M\xfcnchen", "\"Caf\xc3\xa9 M\xc3\xbcnchen\""},
      {"\x80\xff", "\"\xc2\x80\xc3\xbf\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JsonString(c.latin1), c.json) << c.json;
}

}  // namespace
}  // namespace orvandel::cli
