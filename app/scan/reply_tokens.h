// Reading what a probe learns from NNTP reply lines: the greeting code, a GROUP reply's article
// estimate, the end of the part of a listing the speed counts. A reply's tokens are its words
// (app/io/words.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvandel {

// The code of a greeting line: its first token as a number, when the line holds at least four
// characters (a code and a blank; the banner is the line from its fifth character on).
std::optional<int32_t> GreetingCode(std::string_view line);

// What a GROUP reply tells about one wanted newsgroup.
struct GroupEstimate {
  bool counted = false;             // the estimated count was read and is greater than 0
  std::optional<std::string> cell;  // "count to last-first", when every number could be read
  // The numbers themselves, set with the cell: the estimated count, first and last article.
  int32_t count = 0;
  int32_t first = 0;
  int32_t last = 0;
};

// Reads a GROUP reply. Only a reply whose first token is exactly "211" gives anything; its
// second, third and fourth tokens are the estimated count, the first and the last article number
// (a missing token counts as 0; each must be a 32-bit decimal). A count that was read stays
// counted even when a later token is not a number; the cell then stays empty.
GroupEstimate ReadGroupReply(std::string_view line);

// Whether `line`, the `index`-th line read (from 0) after "list", ends the part of the listing
// the speed figure counts: the end line "."; or a first line that announces no listing at all.
bool EndsListing(std::string_view line, int index);

}  // namespace orvandel
