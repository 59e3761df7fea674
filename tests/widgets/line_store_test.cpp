// The packed lines of a list box against a plain vector of strings: the same lines after any
// mix of appends, replacements and removals, also of empty lines, lines longer than a block
// and enough replacements to make the store pack itself again.
#include "app/widgets/line_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/seeded_random.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;

TEST(LineStore, KeepsEveryLineAsGivenThroughAnyChanges) {
  test_support::SeededRandom next(0x9E3779B97F4A7C15u);
  // Mostly short lines; now and then an empty one or one longer than a block.
  auto make_line = [&next](int n) {
    switch (next() % 16) {
      case 0:
        return std::string();
      case 1:
        return std::string(70000 + next() % 100, static_cast<char>('a' + n % 26));
      default:
        return "alt.group." + std::to_string(n) + std::string(next() % 40, 'x');
    }
  };
  LineStore store;
  Lines expected;
  for (int step = 0; step < 20000; ++step) {
    const uint64_t what = next() % 10;
    if (what < 5 || expected.empty()) {
      expected.push_back(make_line(step));
      store.Append(expected.back());
    } else if (what < 8) {  // replacements leave dead bytes behind until the store packs
      const size_t at = next() % expected.size();
      expected[at] = make_line(step);
      store.Set(at, expected[at]);
    } else {
      const size_t at = next() % expected.size();
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
      store.Remove(at);
    }
    ASSERT_EQ(store.size(), expected.size());
    if (step % 997 == 0) {
      ASSERT_EQ(store.Lines(), expected) << "after step " << step;
    }
  }
  EXPECT_EQ(store.Lines(), expected);
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(store.At(i), expected[i]);
}

TEST(LineStore, BytesOfEveryValue) {
  const Lines lines = {std::string("\0a\0", 3), "\xff\x80", "", "\r", "x"};
  LineStore store;
  for (const auto& line : lines)
    store.Append(line);
  EXPECT_EQ(store.Lines(), lines);
  store.Set(2, "now");
  store.Set(0, "");
  EXPECT_EQ(store.Lines(), (Lines{"", "\xff\x80", "now", "\r", "x"}));
}

}  // namespace
}  // namespace orvandel
