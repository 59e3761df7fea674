// The fixed-string finder against std::string_view::find, which is plainly right: at every start,
// at the ends of a text, across its 16-byte blocks, for every needle length the search meets.
#include "app/groups/substring_finder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "tests/support/seeded_random.h"

namespace orvandel {
namespace {

constexpr size_t kNone = std::string_view::npos;

// `text` in a heap block of exactly its size, so that a read past its end is caught under ASan.
class ExactBytes {
 public:
  explicit ExactBytes(std::string_view text)
      : bytes_(std::make_unique<char[]>(text.size())), size_(text.size()) {
    text.copy(bytes_.get(), text.size());
  }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;  // the copy
  size_t size_;                    // its length
};

TEST(SubstringFinder, FindsTheFirstOccurrenceFromAStart) {
  const std::string long_text = std::string(100, 'x') + "needle" + std::string(40, 'x') + "needle";
  const struct {
    std::string_view text;
    std::string_view needle;
    size_t from;
    size_t found;
  } cases[] = {
      {"comp.lang.c", "lang", 0, 5},
      {"comp.lang.c", "lang", 5, 5},
      {"comp.lang.c", "lang", 6, kNone},
      {"comp.lang.c", "c", 1, 10},
      {"comp.lang.c", "comp.lang.c", 0, 0},
      {"comp.lang.c", "comp.lang.c.", 0, kNone},  // longer than the text
      {"comp.lang.c", "lang", 12, kNone},         // a start beyond the text
      {"comp.lang.c", "c", 11, kNone},
      {"", "a", 0, kNone},
      {"aaaa", "aa", 1, 1},                   // overlapping occurrences
      {"lpxxlxxgxxlang", "lang", 0, 10},      // first and last byte in place, middle not
      {long_text, "needle", 0, 100},          // past the first blocks
      {long_text, "needle", 101, 146},        // at the very end, in the tail
      {{"a\0b\0c", 5}, {"\0c", 2}, 0, 3},     // NUL bytes
      {"fr.\xe9t\xe9.x", "\xe9t\xe9", 0, 3},  // bytes above 0x7F
  };
  for (const auto& c : cases) {
    const ExactBytes text(c.text);
    EXPECT_EQ(SubstringFinder(c.needle).Find(text.view(), c.from), c.found)
        << c.needle << " in " << c.text << " from " << c.from;
  }
}

// Every text of up to 70 bytes over a two-letter alphabet that a small generator gives, every
// needle of 1 to 7 bytes, every start: the same answer as std::string_view::find, and the
// overlapping count.
TEST(SubstringFinder, AgreesWithPlainFindEverywhere) {
  test_support::SeededRandom next(88172645463325252u);
  for (int round = 0; round < 3000; ++round) {
    std::string text(next() % 71, 'a');
    for (auto& c : text)
      c = next() % 4 == 0 ? 'b' : 'a';
    std::string needle(1 + next() % 7, 'a');
    for (auto& c : needle)
      c = next() % 4 == 0 ? 'b' : 'a';
    const ExactBytes exact(text);
    // As built (first and last byte), fitted to the text itself, and fitted to counts that
    // make 'b' the rarer byte or leave both equal.
    SubstringFinder fitted(needle);
    fitted.FitTo(CountBytes(text));
    SubstringFinder b_rare(needle);
    b_rare.FitTo(CountBytes("aaab"));
    SubstringFinder tied(needle);
    tied.FitTo(ByteCounts{});
    for (const SubstringFinder* finder : {&fitted, &b_rare, &tied}) {
      size_t count = 0;
      for (size_t from = 0; from <= text.size() + 1; ++from) {
        const size_t expected = std::string_view(text).find(needle, from);
        ASSERT_EQ(finder->Find(exact.view(), from), expected)
            << needle << " in " << text << " from " << from;
        if (from < text.size() && expected == from)
          ++count;
      }
      ASSERT_EQ(finder->Count(exact.view()), count) << needle << " in " << text;
    }
  }
}

// Whichever two bytes of the needle guard the search, in long texts whose blocks of 16, 32 and
// 64 starts each hold a near miss: the needle with one byte changed, the guard bytes in place or
// not, at every offset against the block edges.
TEST(SubstringFinder, FittedGuardsFindTheSameOccurrences) {
  const std::string needle = "fj.suse.debian";
  const std::string near_miss = "fj.suse.debiam";
  const std::string rare_first = "zq.suse.debian";  // needle bytes unlike any of the text
  for (size_t offset = 0; offset < 70; ++offset) {
    std::string text(300, 'x');
    text.replace(offset, near_miss.size(), near_miss);
    text.replace(offset + 100, needle.size(), needle);
    text.replace(offset + 200, needle.size(), needle);
    const ExactBytes exact(text);
    for (const std::string& sample : {text, std::string("fj.suse.debian"), rare_first}) {
      SubstringFinder finder(needle);
      finder.FitTo(CountBytes(sample));
      EXPECT_EQ(finder.Find(exact.view()), offset + 100) << offset;
      EXPECT_EQ(finder.Find(exact.view(), offset + 101), offset + 200) << offset;
      EXPECT_EQ(finder.Count(exact.view()), 2u) << offset;
    }
  }
}

TEST(SubstringFinder, CountsEveryByteValue) {
  const ByteCounts counts = CountBytes({"a\0a\xff\xff\xff", 6});
  EXPECT_EQ(counts['a'], 2u);
  EXPECT_EQ(counts[0], 1u);
  EXPECT_EQ(counts[0xff], 3u);
  EXPECT_EQ(counts['b'], 0u);
}

}  // namespace
}  // namespace orvandel
