// Reading an article's date: the Date header's forms met on servers (with and without a day
// name, seconds, numeric and named zones, comments, two-digit years), bad dates refused, the
// header found among an article's headers, and an HDR/XHDR line's value.
#include "app/scan/article_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvandel {
namespace {

// 2026-12-22 00:30:00 UTC.
constexpr int64_t kMoment = 1797899400;

// The first eight rows write one instant in different ways, so they share kMoment: 01:30 at +0100
// is 00:30 UTC, and 19:30 EST or 16:30 at -0800 on the 21st is 00:30 UTC on the 22nd. A two-digit
// year gets its century from the parser: 26 is read as 2026, 99 as 1999.
TEST(ArticleDate, ReadsTheFormsServersWrite) {
  struct Case {
    const char* value;
    // Empty means the value is refused. The epoch row expects 0, a valid time, so a plain number
    // could not tell the two apart.
    std::optional<int64_t> seconds;
  };
  const Case cases[] = {
      {"Tue, 22 Dec 2026 00:30:00 +0000", kMoment},
      {"22 Dec 2026 00:30:00 GMT", kMoment},
      {" Tue, 22 Dec 2026 01:30:00 +0100 (CET)", kMoment},
      {"Mon, 21 Dec 2026 19:30:00 EST", kMoment},
      {"Mon, 21 Dec 2026 16:30:00 -0800", kMoment},
      {"22 dec 2026 00:30 UT", kMoment},
      {"22 Dec 26 00:30:00 +0000", kMoment},
      {"Tue,22 Dec 2026 00:30:00 Z", kMoment},
      {"1 Jan 1970 00:00:00 +0000", 0},
      {"1 Jan 99 00:00:00 +0000", 915148800},
      {"29 Feb 2024 12:00:00 +0000", 1709208000},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
      {"30 Feb 2024 12:00:00 +0000", std::nullopt},
      {"22 Dez 2026 00:30:00 +0000", std::nullopt},
      {"22 Dec 2026 24:30:00 +0000", std::nullopt},
      {"22 Dec 2026 00:30:00", std::nullopt},
      {"22 Dec 2026 00:30:00 +01", std::nullopt},
      {"22 Dec 2026 00:30:00 +0160", std::nullopt},
      {"Tue 22 Dec 2026 00:30:00 +0000", std::nullopt},
      {"123 Dec 2026 00:30:00 +0000", std::nullopt},
      {"22 Dec 2026 00 30 00 +0000", std::nullopt},
      {"22 Dec 99999 00:30:00 +0000", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseArticleDate(c.value), c.seconds) << c.value;
}

TEST(ArticleDate, FindsTheDateHeaderAmongAnArticlesHeaders) {
  using Lines = std::vector<std::string>;
  struct Case {
    Lines lines;
    std::optional<std::string> value;
  };
  // The value starts right after the colon, so its leading blank is kept; ParseArticleDate accepts
  // that blank. A folded line joins with one blank in place of its own tab or blank, and belongs
  // to the header above it.
  const Case cases[] = {
      {{"From: a@b", "Date: 22 Dec 2026", "Subject: x"}, " 22 Dec 2026"},
      {{"DATE:22 Dec 2026"}, "22 Dec 2026"},
      {{"Date: Tue,", "\t22 Dec 2026", " 00:30 GMT", "Subject: x"}, " Tue, 22 Dec 2026 00:30 GMT"},
      {{"Subject: x", " Date: folded into the subject", "X-Date: no"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateHeaderValue(c.lines), c.value) << c.lines.size();
}

TEST(ArticleDate, TakesAnHdrLinesValueForItsArticleOnly) {
  EXPECT_EQ(HeaderValueOf("1000 Tue, 22 Dec 2026 00:30:00 +0000", 1000),
            "Tue, 22 Dec 2026 00:30:00 +0000");
  EXPECT_EQ(HeaderValueOf("1001 Tue, 22 Dec 2026", 1000), std::nullopt);
  // A number with nothing after it holds no value, while a number and a blank hold an empty one.
  EXPECT_EQ(HeaderValueOf("1000", 1000), std::nullopt);
  EXPECT_EQ(HeaderValueOf("x1000 date", 1000), std::nullopt);
  EXPECT_EQ(HeaderValueOf("1000 ", 1000), "");
}

}  // namespace
}  // namespace orvandel
