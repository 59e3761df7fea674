// The pure parts of the NNTP conversation of the new-newsgroup discovery: the date width a help
// text announces for NEWGROUPS, the server's date from its DATE reply, the start date so many
// days before it (Gregorian calendar), and the NEWGROUPS request line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvandel {

// The date width that a help text announces: the length of the third word of the last line whose
// first word is "newgroups" (in any letter case), 0 when no line is. Nothing when such a line has
// fewer than three words: the server then counts as failed. Learned line by line, so that no help
// line is kept however long the help text is.
class DateWidthRule {
 public:
  // Takes the next help line. Returns false once the help text has failed; the lines after it
  // cannot change that and need not be read.
  bool Take(std::string_view help_line);
  // The width the lines taken so far announce.
  std::optional<size_t> width() const { return width_; }

 private:
  std::optional<size_t> width_ = 0;  // nothing after a failure
};

// A day of the Gregorian calendar.
struct CalendarDate {
  int year = 0;        // 0..9999
  unsigned month = 0;  // 1..12
  unsigned day = 0;    // 1..31, valid for the month
  bool operator==(const CalendarDate&) const = default;
};

// The date in the second word of a DATE reply, whose first eight characters are the digits
// YYYYMMDD (the time after them is not used). Nothing when the word is missing or short, the
// digits are not digits, or they name no day of the calendar.
std::optional<CalendarDate> ParseDateReply(std::string_view reply);

// The day `days` days before `date` (a negative count goes forward). Nothing when that day
// falls outside the years 0 to 9999, which the request cannot name.
// REQUIRES: `date` is a day of the calendar (as ParseDateReply gives).
std::optional<CalendarDate> DaysBefore(CalendarDate date, int32_t days);

// "newgroups YYMMDD 010101" for a width of 6, "newgroups YYYYMMDD 010101" for 8; nothing for
// any other width (no request is sent).
std::optional<std::string> NewgroupsRequest(CalendarDate start, size_t width);

}  // namespace orvandel
