/*
 * Runs ParseInt32 over a table of texts, each paired with the number it must give, or with nullopt
 * where the text must be refused.
 */
#include "app/io/int32_parse.h"

#include <gtest/gtest.h>

namespace orvandel {
namespace {

TEST(ParseInt32, AcceptsOnlyAnOptionalMinusAndDigitsWithin32Bits) {
  struct Case {
    const char* text;
    // Both range ends stand beside their first overflow: 2147483647 parses and 2147483648 gives
    // nullopt, so no value wraps or is clamped.
    std::optional<int32_t> value;
  } cases[] = {
      {"10", 10},
      {"0", 0},
      {"-5", -5},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+5", std::nullopt},
      {"10 ", std::nullopt},
      {" 10", std::nullopt},
      {"1e3", std::nullopt},
      {"--1", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseInt32(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace orvandel
