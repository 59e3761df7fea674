// Finding one fixed byte string in large texts, the inner loop of the word search. glibc's memmem
// compares byte by byte; this looks at 16 positions at a time for the string's first and last
// byte together and compares the rest only where both are in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvandel {

class SubstringFinder {
 public:
  // REQUIRES: !needle.empty().
  explicit SubstringFinder(std::string_view needle);

  // The index of the first occurrence of the needle in `text` that begins at or after `from`, or
  // npos when there is none (also when `from` is beyond the text).
  size_t Find(std::string_view text, size_t from = 0) const;
  // How many occurrences `text` holds, overlapping ones each counted.
  size_t Count(std::string_view text) const;
  const std::string& needle() const { return needle_; }

 private:
  std::string needle_;  // what is looked for; never empty
};

}  // namespace orvandel
