// Reading the date of an article: its Date header's value (Internet message format), found in an
// article's header lines or in one line of an HDR or XHDR reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvandel {

// The moment `value` names, as seconds since 1970-01-01 00:00 UTC: "[Day,] DD Mon YYYY HH:MM[:SS]
// zone", the zone as +HHMM/-HHMM or one of UT, GMT, EST, EDT, CST, CDT, MST, MDT, PST, PDT (any
// other name counts as UTC); two-digit years below 50 are 20xx, others 19xx. Nothing when a part
// is missing or out of range.
std::optional<int64_t> ParseArticleDate(std::string_view value);

// The value of the Date header among `header_lines` (a HEAD reply's lines, without the status
// and end lines), continuation lines joined; nothing when there is none.
std::optional<std::string> DateHeaderValue(const std::vector<std::string>& header_lines);

// The value in HDR/XHDR reply line `line` ("NUMBER VALUE") when its number is `number`.
std::optional<std::string> HeaderValueOf(std::string_view line, int64_t number);

}  // namespace orvandel
