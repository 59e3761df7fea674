#include "app/groups/substring_finder.h"

#include <string.h>

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvandel {

namespace {

constexpr size_t kNone = std::string_view::npos;

size_t MemmemFrom(std::string_view text, size_t from, const std::string& needle) {
  const void* hit = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
  return hit == nullptr ? kNone : static_cast<size_t>(static_cast<const char*>(hit) - text.data());
}

// The two guard bytes and where they sit in the needle, as the block loops use them.
struct Guards {
  const char* needle;  // the needle's bytes
  size_t size;         // its length, at least 2
  size_t one;          // offset of the first guard byte
  size_t two;          // offset of the second, another than one
};

// The first candidate of the mask (bit i: start `from + i`) whose whole needle is in place, or
// kNone.
inline size_t FirstWhole(const char* bytes, size_t from, unsigned mask, const Guards& g) {
  while (mask != 0) {
    const size_t at = from + static_cast<size_t>(__builtin_ctz(mask));
    if (std::memcmp(bytes + at, g.needle, g.size) == 0)
      return at;
    mask &= mask - 1;
  }
  return kNone;
}

#if defined(__x86_64__)
// 32 starting positions a block: each block reads up to 31 bytes past its last start's needle,
// so the loop stops where that would leave the text; *from says where it stopped.
__attribute__((target("avx2"))) size_t FindWide(std::string_view text, size_t* from,
                                                const Guards& g) {
  const char* const bytes = text.data();
  const __m256i one = _mm256_set1_epi8(g.needle[g.one]);
  const __m256i two = _mm256_set1_epi8(g.needle[g.two]);
  size_t at = *from;
  // Two blocks a turn while there is room: a rare guard leaves both empty almost always.
  for (; at + g.size + 63 <= text.size(); at += 64) {
    const char* const block = bytes + at;
    const __m256i low = _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + g.one)), one),
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + g.two)),
                          two));
    const __m256i high = _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 + g.one)),
                          one),
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 + g.two)),
                          two));
    if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high)))
      continue;
    size_t found = FirstWhole(bytes, at, static_cast<unsigned>(_mm256_movemask_epi8(low)), g);
    if (found == kNone)
      found = FirstWhole(bytes, at + 32, static_cast<unsigned>(_mm256_movemask_epi8(high)), g);
    if (found != kNone)
      return found;
  }
  for (; at + g.size + 31 <= text.size(); at += 32) {
    const __m256i ones = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + g.one));
    const __m256i twos = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + g.two));
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(ones, one), _mm256_cmpeq_epi8(twos, two))));
    if (mask != 0) {
      const size_t found = FirstWhole(bytes, at, mask, g);
      if (found != kNone)
        return found;
    }
  }
  *from = at;
  return kNone;
}

bool HaveWideBlocks() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif

#if defined(__SSE2__)
// As FindWide with 16 positions a block (SSE2 is x86-64's baseline).
size_t FindNarrow(std::string_view text, size_t* from, const Guards& g) {
  const char* const bytes = text.data();
  const __m128i one = _mm_set1_epi8(g.needle[g.one]);
  const __m128i two = _mm_set1_epi8(g.needle[g.two]);
  size_t at = *from;
  for (; at + g.size + 15 <= text.size(); at += 16) {
    const __m128i ones = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + g.one));
    const __m128i twos = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + g.two));
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(ones, one), _mm_cmpeq_epi8(twos, two))));
    if (mask != 0) {
      const size_t found = FirstWhole(bytes, at, mask, g);
      if (found != kNone)
        return found;
    }
  }
  *from = at;
  return kNone;
}
#endif

// The offset of the needle's rarest byte by `counts`, the first of equals; `unlike` (a byte
// value, or -1 for none) is passed over while the needle has another byte.
size_t RarestOffset(std::string_view needle, const ByteCounts& counts, int unlike,
                    size_t skip_offset) {
  size_t best = kNone;
  for (size_t i = 0; i < needle.size(); ++i) {
    const auto byte = static_cast<unsigned char>(needle[i]);
    if (i == skip_offset || static_cast<int>(byte) == unlike)
      continue;
    if (best == kNone || counts[byte] < counts[static_cast<unsigned char>(needle[best])])
      best = i;
  }
  return best;
}

}  // namespace

ByteCounts CountBytes(std::string_view sample) {
  ByteCounts counts{};
  for (const char c : sample)
    ++counts[static_cast<unsigned char>(c)];
  return counts;
}

SubstringFinder::SubstringFinder(std::string_view needle)
    : needle_(needle), guard_one_(0), guard_two_(needle.size() - 1) {}

void SubstringFinder::FitTo(const ByteCounts& counts) {
  if (needle_.size() < 2)
    return;
  guard_one_ = RarestOffset(needle_, counts, -1, kNone);
  const auto first_byte = static_cast<unsigned char>(needle_[guard_one_]);
  guard_two_ = RarestOffset(needle_, counts, first_byte, guard_one_);
  if (guard_two_ == kNone)  // every byte of the needle is the same one
    guard_two_ = guard_one_ == 0 ? needle_.size() - 1 : 0;
}

size_t SubstringFinder::Find(std::string_view text, size_t from) const {
  const size_t size = needle_.size();
  if (from > text.size() || text.size() - from < size)
    return kNone;
  const char* const bytes = text.data();
  if (size == 1) {
    const void* hit = std::memchr(bytes + from, needle_.front(), text.size() - from);
    return hit == nullptr ? kNone : static_cast<size_t>(static_cast<const char*>(hit) - bytes);
  }
  [[maybe_unused]] const Guards guards = {needle_.data(), size, guard_one_, guard_two_};
#if defined(__x86_64__)
  if (HaveWideBlocks()) {
    const size_t found = FindWide(text, &from, guards);
    if (found != kNone)
      return found;
  }
#endif
#if defined(__SSE2__)
  const size_t found = FindNarrow(text, &from, guards);
  if (found != kNone)
    return found;
#endif
  // The few starts left at the text's end (all of them elsewhere).
  return MemmemFrom(text, from, needle_);
}

size_t SubstringFinder::Count(std::string_view text) const {
  size_t count = 0;
  for (size_t at = Find(text); at != kNone; at = Find(text, at + 1))
    ++count;
  return count;
}

}  // namespace orvandel
