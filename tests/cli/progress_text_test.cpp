// The progress bar's line: the bar, the count in the total's width, the answers and the time.
#include "app/cli/progress_bar.h"

#include <gtest/gtest.h>

namespace orvandel::cli {
namespace {

TEST(ProgressText, Table) {
  struct Case {
    Progress progress;
    std::string text;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, "[....]  0/0 servers  0 answered  0 failed  0:00"},
      {{0, 2000, 0, 0, 999}, "[....]     0/2000 servers  0 answered  0 failed  0:00"},
      {{1000, 2000, 600, 400, 61000}, "[##..]  1000/2000 servers  600 answered  400 failed  1:01"},
      {{3, 4, 1, 2, 3599999}, "[###.]  3/4 servers  1 answered  2 failed  59:59"},
      {{4, 4, 4, 0, 3600000}, "[####]  4/4 servers  4 answered  0 failed  1:00:00"},
      // More done than listed (never expected) fills the bar and no more.
      {{9, 4, 9, 0, 0}, "[####]  9/4 servers  9 answered  0 failed  0:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressText(c.progress, 4), c.text) << c.text;
}

TEST(ElapsedText, HoursAppearOnlyFromAnHour) {
  EXPECT_EQ(ElapsedText(-5), "0:00");
  EXPECT_EQ(ElapsedText(59999), "0:59");
  EXPECT_EQ(ElapsedText(36061000), "10:01:01");
}

}  // namespace
}  // namespace orvandel::cli
