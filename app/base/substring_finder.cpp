/*
 * Picks a search by needle length: one byte goes to memchr, longer needles to the SSE2 block loop,
 * and whatever that loop leaves, or the whole search without SSE2, to memmem. Each path returns an
 * index from the start of the text, not from `from`, so Count can resume from a hit.
 */
#include "app/base/substring_finder.h"

#include <string.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvandel {

namespace {

constexpr size_t kNone = std::string_view::npos;

size_t MemmemFrom(std::string_view text, size_t from, const std::string& needle) {
  const void* hit = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
  return hit == nullptr ? kNone : static_cast<size_t>(static_cast<const char*>(hit) - text.data());
}

}  // namespace

SubstringFinder::SubstringFinder(std::string_view needle) : needle_(needle) {}

size_t SubstringFinder::Find(std::string_view text, size_t from) const {
  const size_t size = needle_.size();
  // `from` is checked first so that the subtraction cannot wrap.
  if (from > text.size() || text.size() - from < size)
    return kNone;
  const char* const bytes = text.data();
  if (size == 1) {
    const void* hit = std::memchr(bytes + from, needle_.front(), text.size() - from);
    return hit == nullptr ? kNone : static_cast<size_t>(static_cast<const char*>(hit) - bytes);
  }
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(needle_.front());
  const __m128i last = _mm_set1_epi8(needle_.back());
  const char* const middle = needle_.data() + 1;
  // Cannot wrap, as one-byte needles have returned above; for two bytes it is 0 and every
  // candidate matches.
  const size_t middle_size = size - 2;
  // A block tries 16 starting positions and reads up to 15 bytes past the last one's end; the
  // few positions left at the text's end go to memmem.
  for (; from + size + 15 <= text.size(); from += 16) {
    const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
    const __m128i lasts =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from + size - 1));
    auto candidates = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(firsts, first), _mm_cmpeq_epi8(lasts, last))));
    // Bit i is position from + i, taken lowest first so the earliest match wins: with from 32 and
    // mask 0b1010, 33 is tried, then 35.
    while (candidates != 0) {
      const size_t at = from + static_cast<size_t>(__builtin_ctz(candidates));
      if (std::memcmp(bytes + at + 1, middle, middle_size) == 0)
        return at;
      candidates &= candidates - 1;
    }
  }
#endif
  return MemmemFrom(text, from, needle_);
}

size_t SubstringFinder::Count(std::string_view text) const {
  size_t count = 0;
  // Moving one byte past each hit counts overlaps: "aa" in "aaaa" is found at 0, 1 and 2.
  for (size_t at = Find(text); at != kNone; at = Find(text, at + 1))
    ++count;
  return count;
}

}  // namespace orvandel
