// What the application's fuzz targets share: a check that ends the run with a message, so a
// broken property shows as a finding with its input, as a crash does.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace orvandel::fuzz {

inline void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// Whether `part` lies inside `whole` (a view into it).
inline bool Inside(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

// The fuzz input split at LF into lines, as reply lines arrive (their line ends removed).
inline std::vector<std::string> InputLines(std::string_view input) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= input.size()) {
    const size_t end = input.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(input.substr(start));
      break;
    }
    lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Blank-separated pieces checked the way both splitters promise: in order, inside `line`,
// non-empty, without a blank, and together all the non-blank bytes of the line.
inline void CheckBlankSplit(std::string_view line, const std::vector<std::string_view>& parts) {
  std::string joined;
  const char* after_previous = line.data();
  for (std::string_view part : parts) {
    Check(!part.empty(), "a piece is empty");
    Check(part.find(' ') == std::string_view::npos, "a piece holds a blank");
    Check(Inside(part, line), "a piece lies outside its line");
    Check(part.data() >= after_previous, "pieces out of order or overlapping");
    Check(part.data() == line.data() || part.data()[-1] == ' ', "a piece starts inside a word");
    after_previous = part.data() + part.size();
    Check(after_previous == line.data() + line.size() || *after_previous == ' ',
          "a piece ends inside a word");
    joined += part;
  }
  std::string non_blank;
  for (char c : line) {
    if (c != ' ')
      non_blank += c;
  }
  Check(joined == non_blank, "the pieces are not the line's non-blank bytes");
}

}  // namespace orvandel::fuzz
