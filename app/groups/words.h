// Words of a line as the newsgroup commands see them: maximal runs of characters other than the
// blank (code 32). Tabs and every other byte belong to words.
#pragma once

#include <string_view>
#include <vector>

namespace orvandel {

// The words of `line` in order. The views point into `line` and stay valid as long as it does.
std::vector<std::string_view> SplitWords(std::string_view line);

}  // namespace orvandel
