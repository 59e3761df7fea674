// Words of a line, as the newsgroup commands, the search text and NNTP replies (greeting, GROUP,
// LIST, HELP, DATE, NEWGROUPS) are read: maximal runs of characters other than the blank
// (code 32). A run of blanks is one separator, leading and trailing blanks give no word, and
// tabs and every other byte belong to words.
#pragma once

#include <string_view>
#include <vector>

namespace orvandel {

// The words of `line` in order. The views point into `line` and stay valid as long as it does.
std::vector<std::string_view> SplitWords(std::string_view line);

}  // namespace orvandel
