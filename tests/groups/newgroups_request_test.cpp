// The pure parts of the discovery conversation: help width, DATE reply, start date, request.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/groups/newgroups_request.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;

// The width the rule gives for `help`, given every line; it says it has failed from the line
// that fails it on.
std::optional<size_t> WidthOf(const Lines& help) {
  DateWidthRule rule;
  bool failed = false;
  for (const auto& line : help) {
    failed = !rule.Take(line) || failed;
    EXPECT_EQ(failed, !rule.width().has_value()) << line;
  }
  return rule.width();
}

TEST(DateWidthRule, TakesTheThirdWordOfTheLastNewgroupsLine) {
  struct Case {
    Lines help;
    std::optional<size_t> width;
  };
  const std::vector<Case> cases = {
      {{"100 help", "  newgroups yymmdd hhmmss [GMT]", "."}, 6},
      {{"  newgroups yyyymmdd hhmmss"}, 6},  // the third word decides
      {{"newgroups [yy]yymmdd yyyymmdd"}, 8},
      {{"  NEWGROUPS [yy]yymmdd hhmmss [GMT]"}, 6},  // capitals, as current servers list it
      {{"NewGroups a b"}, 1},
      {{"newgroups a yymmdd", "newgroups a yyyymmdd"}, 8},  // a later line overrides
      {{"100 help", "  group newsgroup", "  list"}, 0},
      {{}, 0},
      {{"newnews newsgroups yymmdd hhmmss"}, 0},
      {{"\tnewgroups yymmdd hhmmss"}, 0},  // a tab belongs to the word
      {{"newgroups\tyymmdd hhmmss x"}, 0},
      {{"  newgroups yymmdd"}, std::nullopt},  // fewer than three words: a failure
      {{"newgroups"}, std::nullopt},
      {{"newgroups a yymmdd", "newgroups b"}, std::nullopt},
      {{"newgroups b", "newgroups a yymmdd"}, std::nullopt},  // a failure stays
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WidthOf(c.help), c.width) << (c.help.empty() ? "" : c.help[0]);
  }
}

TEST(ParseDateReply, ReadsYearMonthDayOfTheSecondWord) {
  struct Case {
    std::string reply;
    std::optional<CalendarDate> date;
  };
  const std::vector<Case> cases = {
      {"111 20240315123456", CalendarDate{2024, 3, 15}},
      {"111   20000229000000  ", CalendarDate{2000, 2, 29}},
      {"111 20240315", CalendarDate{2024, 3, 15}},  // the time is not used
      {"x 99991231235959", CalendarDate{9999, 12, 31}},
      {"111 00000101000000", CalendarDate{0, 1, 1}},
      {"111", std::nullopt},
      {"", std::nullopt},
      {"111 2024031", std::nullopt},         // short
      {"111 2024O315123456", std::nullopt},  // not a digit
      {"111 -0240315123456", std::nullopt},
      {"111 20241315123456", std::nullopt},  // month 13
      {"111 20240015123456", std::nullopt},  // month 0
      {"111 20240230123456", std::nullopt},  // 30 February
      {"111 19000229000000", std::nullopt},  // 1900 is no leap year
      {"111 20240100000000", std::nullopt},  // day 0
      {"111 20240132000000", std::nullopt},  // day 32
      {"500 command not recognized", std::nullopt},
      {"111\t20240315123456", std::nullopt},  // one word: the tab belongs to it
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseDateReply(c.reply), c.date) << c.reply;
}

TEST(DaysBefore, CountsBackByTheGregorianCalendar) {
  struct Case {
    CalendarDate date;
    int32_t days;
    std::optional<CalendarDate> start;
  };
  const std::vector<Case> cases = {
      {{2024, 3, 15}, 100, CalendarDate{2023, 12, 6}},
      {{2000, 3, 1}, 1, CalendarDate{2000, 2, 29}},  // leap day of a 400-year
      {{1900, 3, 1}, 1, CalendarDate{1900, 2, 28}},  // 1900 has none
      {{2023, 3, 1}, 1, CalendarDate{2023, 2, 28}},
      {{2024, 1, 5}, 10, CalendarDate{2023, 12, 26}},  // the year rolls back
      {{2024, 5, 1}, 1, CalendarDate{2024, 4, 30}},    // the month rolls back
      {{2024, 3, 15}, 0, CalendarDate{2024, 3, 15}},
      {{2024, 2, 28}, -1, CalendarDate{2024, 2, 29}},  // a negative count goes forward
      {{2023, 12, 31}, -1, CalendarDate{2024, 1, 1}},
      {{2024, 3, 15}, 366, CalendarDate{2023, 3, 15}},
      {{0, 1, 1}, 0, CalendarDate{0, 1, 1}},
      {{0, 1, 1}, 1, std::nullopt},
      {{9999, 12, 31}, -1, std::nullopt},
      {{2024, 3, 15}, std::numeric_limits<int32_t>::max(), std::nullopt},
      {{2024, 3, 15}, std::numeric_limits<int32_t>::min(), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DaysBefore(c.date, c.days), c.start)
        << c.date.year << "-" << c.date.month << "-" << c.date.day << " minus " << c.days;
  }
}

TEST(NewgroupsRequest, SixOrEightDigitDates) {
  struct Case {
    CalendarDate start;
    size_t width;
    std::optional<std::string> request;
  };
  const std::vector<Case> cases = {
      {{2023, 12, 6}, 6, "newgroups 231206 010101"},
      {{2023, 12, 6}, 8, "newgroups 20231206 010101"},
      {{2000, 2, 29}, 6, "newgroups 000229 010101"},
      {{2000, 2, 29}, 8, "newgroups 20000229 010101"},
      {{905, 1, 2}, 8, "newgroups 09050102 010101"},
      {{905, 1, 2}, 6, "newgroups 050102 010101"},
      {{2023, 12, 6}, 0, std::nullopt},
      {{2023, 12, 6}, 7, std::nullopt},
      {{2023, 12, 6}, 10, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NewgroupsRequest(c.start, c.width), c.request);
}

}  // namespace
}  // namespace orvandel
