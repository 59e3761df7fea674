/*
 * Turns server replies into the pieces of one NEWGROUPS request, without doing any input or
 * output. Help lines settle the date width, the DATE reply gives a checked calendar day, and day
 * arithmetic moves it to the start date, which is then formatted in that width. A step that cannot
 * give a usable value returns nothing, so later steps rely on valid dates.
 */
#include "app/groups/newgroups_request.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "app/io/words.h"

namespace orvandel {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded, whatever the locale; other bytes must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

// The decimal value of `digits`, or -1 when one of them is not a digit.
int DigitsValue(std::string_view digits) {
  // The callers pass two or four characters, so the value stays within 9999 and cannot overflow.
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

bool DateWidthRule::Take(std::string_view help_line) {
  // An empty width_ marks failure, unlike the initial 0, and no later line can set it again.
  if (!width_)
    return false;
  const std::vector<std::string_view> words = SplitWords(help_line);
  // Servers of the current standard list their commands in capitals.
  if (words.empty() || !EqualsIgnoringCase(words[0], "newgroups"))
    return true;
  if (words.size() < 3) {
    width_.reset();
    return false;
  }
  width_ = words[2].size();
  return true;
}

std::optional<CalendarDate> ParseDateReply(std::string_view reply) {
  const std::vector<std::string_view> words = SplitWords(reply);
  if (words.size() < 2 || words[1].size() < 8)
    return std::nullopt;
  const std::string_view stamp = words[1];
  const int year = DigitsValue(stamp.substr(0, 4));
  const int month = DigitsValue(stamp.substr(4, 2));
  const int day = DigitsValue(stamp.substr(6, 2));
  // This comes before the casts below, which would turn -1 into a huge unsigned number.
  if (year < 0 || month < 0 || day < 0)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // Digits alone do not make a date: 20230229 parses as numbers but is rejected here.
  if (!date.ok())
    return std::nullopt;
  return CalendarDate{year, static_cast<unsigned>(month), static_cast<unsigned>(day)};
}

std::optional<CalendarDate> DaysBefore(CalendarDate date, int32_t days) {
  using namespace std::chrono;
  const sys_days from{year_month_day{year(date.year), month(date.month), day(date.day)}};
  const int64_t first = sys_days{year(0) / January / 1}.time_since_epoch().count();
  const int64_t last = sys_days{year(9999) / December / 31}.time_since_epoch().count();
  // The subtraction is done in 64 bits because days may be any int32_t, including its minimum. One
  // day before 2024-03-01 gives 2024-02-29.
  const int64_t target = int64_t{from.time_since_epoch().count()} - days;
  // The range is checked before converting back, as a chrono year cannot hold every value the
  // count could reach.
  if (target < first || target > last)
    return std::nullopt;
  const year_month_day start{sys_days{std::chrono::days{target}}};
  return CalendarDate{static_cast<int>(start.year()), static_cast<unsigned>(start.month()),
                      static_cast<unsigned>(start.day())};
}

std::optional<std::string> NewgroupsRequest(CalendarDate start, size_t width) {
  char text[40];
  // For 2005-03-09, width 6 gives "050309" and width 8 gives "20050309". A width of 0, when no
  // help line named the command, ends in the last branch.
  if (width == 6) {
    std::snprintf(text, sizeof text, "newgroups %02d%02u%02u 010101", start.year % 100, start.month,
                  start.day);
  } else if (width == 8) {
    std::snprintf(text, sizeof text, "newgroups %04d%02u%02u 010101", start.year, start.month,
                  start.day);
  } else {
    return std::nullopt;
  }
  return std::string(text);
}

}  // namespace orvandel
