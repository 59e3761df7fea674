// libFuzzer target: the replies discovery reads before it asks for new groups. A help text (the
// date width it announces for NEWGROUPS) and a DATE reply (the server's day), then the start day
// so many days before it and the request line for that day.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/groups/newgroups_request.h"
#include "app/io/words.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using orvandel::CalendarDate;
using orvandel::fuzz::Check;

// Feeds arbitrary bytes to the DATE and help text readers and aborts through Check when a result
// breaks a property. The first four bytes of the input become a signed day count, the first line
// after them the DATE reply, and the remaining lines the help text. The two halves share no state:
// the request is tried with a range of widths, not with the one the help text gave.
bool IsDay(const CalendarDate& date) {
  using namespace std::chrono;
  // The range is tested first, so only years that "%04d" prints as four digits reach the calendar
  // test, which refuses days such as 30 February.
  return date.year >= 0 && date.year <= 9999 &&
         year_month_day{year(date.year), month(date.month), day(date.day)}.ok();
}

bool IsNewgroups(std::string_view word) {
  // The length test also keeps the index below within the literal.
  if (word.size() != 9)
    return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i] >= 'A' && word[i] <= 'Z' ? char(word[i] - 'A' + 'a') : word[i];
    if (c != "newgroups"[i])
      return false;
  }
  return true;
}

void CheckWidth(const std::vector<std::string>& help) {
  orvandel::DateWidthRule rule;
  for (const std::string& line : help)
    rule.Take(line);  // every line, also after a failure, which must stay
  // Empty means the help text was refused, while 0 means that no line announced NEWGROUPS.
  const std::optional<size_t> width = rule.width();
  bool announced = false;  // some line's first word is "newgroups"
  bool short_line = false;
  bool matches = false;  // a NEWGROUPS line whose third word has the width
  for (const std::string& line : help) {
    const auto words = orvandel::SplitWords(line);
    if (words.empty() || !IsNewgroups(words[0]))
      continue;
    announced = true;
    short_line = short_line || words.size() < 3;
    // Any matching line will do: with "newgroups x yymmdd" a width of 6 is accepted.
    matches = matches || (width && words.size() >= 3 && words[2].size() == *width);
  }
  // One short line must spoil the result even when other NEWGROUPS lines are complete.
  Check(!short_line || !width, "a NEWGROUPS line of fewer than three words passed");
  Check(announced || width == 0u, "a width without a NEWGROUPS line");
  Check(!announced || short_line || matches, "the width is no NEWGROUPS line's third word");
}

void CheckDate(const std::string& reply, int32_t days) {
  const std::optional<CalendarDate> today = orvandel::ParseDateReply(reply);
  if (!today)
    return;
  Check(IsDay(*today), "the DATE reply gave no day of the calendar");
  const auto words = orvandel::SplitWords(reply);
  // Has to come before words[1] is read and cut to 8 characters below.
  Check(words.size() >= 2 && words[1].size() >= 8, "a day from a short reply");
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d%02u%02u", today->year, today->month, today->day);
  Check(words[1].substr(0, 8) == digits, "the day is not the second word's digits");

  const std::optional<CalendarDate> start = orvandel::DaysBefore(*today, days);
  if (!start)
    return;
  Check(IsDay(*start), "the start is no day of the calendar");
  // Negating INT32_MIN overflows, so that count is left out. Otherwise 10 days before 2024-03-05
  // is 2024-02-24, and -10 days before that must give 2024-03-05 again.
  if (days != INT32_MIN)
    Check(orvandel::DaysBefore(*start, -days) == today, "going back and forth misses the day");
  for (size_t width = 0; width <= 9; ++width) {
    const std::optional<std::string> request = orvandel::NewgroupsRequest(*start, width);
    Check(request.has_value() == (width == 6 || width == 8), "a request for another width");
    if (!request)
      continue;
    // 10 for "newgroups " and 7 for " 010101", so 23 characters at width 6 and 25 at width 8.
    Check(request->size() == 10 + width + 7, "the request's length");
    Check(request->compare(0, 10, "newgroups ") == 0 &&
              request->compare(10 + width, 7, " 010101") == 0,
          "the request's words");
    char start_digits[16];
    std::snprintf(start_digits, sizeof start_digits, "%04d%02u%02u", start->year, start->month,
                  start->day);
    // Width 6 skips the first two digits of the year: "20240224" is compared from "240224".
    Check(request->compare(10, width, start_digits + (8 - width), width) == 0,
          "the request's date");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvandel::fuzz::FuzzInput input(data, size);
  const int32_t days = input.Take<int32_t>();
  const std::vector<std::string> lines = orvandel::fuzz::InputLines(input.Rest());
  // InputLines gives at least one line even for empty input, so front() and begin() + 1 are valid.
  CheckDate(lines.front(), days);
  const std::vector<std::string> help(lines.begin() + 1, lines.end());
  CheckWidth(help);
  return 0;
}
