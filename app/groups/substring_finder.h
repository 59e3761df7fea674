// Finding one fixed byte string in large texts, the inner loop of the word search. glibc's memmem
// compares byte by byte; this looks at 16 or 32 positions at a time for two of the string's bytes
// together (its two rarest in the text searched, when told how often each byte occurs there) and
// compares the whole string only where both are in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvandel {

// How many times each byte value occurs in a text.
using ByteCounts = std::array<uint32_t, 256>;

// The byte counts of `sample`.
ByteCounts CountBytes(std::string_view sample);

class SubstringFinder {
 public:
  // Guards with the needle's first and last byte until FitTo says otherwise.
  // REQUIRES: !needle.empty().
  explicit SubstringFinder(std::string_view needle);

  // Guards with the two bytes of the needle rarest in a text whose bytes occur as `counts`
  // says (two different bytes where the needle has two), so that fewer places are compared.
  // Which occurrences are found never depends on it.
  void FitTo(const ByteCounts& counts);

  // The index of the first occurrence of the needle in `text` that begins at or after `from`, or
  // npos when there is none (also when `from` is beyond the text).
  size_t Find(std::string_view text, size_t from = 0) const;
  // How many occurrences `text` holds, overlapping ones each counted.
  size_t Count(std::string_view text) const;
  const std::string& needle() const { return needle_; }

 private:
  std::string needle_;  // what is looked for; never empty
  size_t guard_one_;    // offset in needle_ of the first byte looked for
  size_t guard_two_;    // offset of the second; equals guard_one_ only for a one-byte needle
};

}  // namespace orvandel
