// The page's lines: the reading rule of line files, with lines beyond the limit skipped.
#include "app/servers/page_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
constexpr size_t kLimit = PageLines::kMaxLineBytes;

// `page` fed in pieces whose sizes `sizes` gives in turn.
Lines FeedInPieces(std::string_view page, const std::vector<size_t>& sizes) {
  PageLines lines;
  Lines got;
  auto sink = [&got](std::string_view line) { got.emplace_back(line); };
  for (size_t at = 0, i = 0; at < page.size(); ++i) {
    const size_t size = std::max<size_t>(1, sizes[i % sizes.size()]);
    lines.Feed(page.substr(at, size), sink);
    at += size;
  }
  lines.Finish(sink);
  return got;
}

// What SplitLines gives, without the lines beyond the limit.
Lines Expected(std::string_view page) {
  Lines expected;
  for (auto& line : SplitLines(page)) {
    if (line.size() <= kLimit)
      expected.push_back(std::move(line));
  }
  return expected;
}

TEST(PageLines, SkipsOnlyTheLinesBeyondTheLimit) {
  const std::string at_limit(kLimit, 'a');
  const std::string beyond(kLimit + 1, 'b');
  struct Case {
    const char* what;
    std::string page;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"a line of the limit", "x\n" + at_limit + "\ny", {"x", at_limit, "y"}},
      {"one byte beyond, LF", "x\n" + beyond + "\ny", {"x", "y"}},
      {"one byte beyond, CR LF", "x\r\n" + beyond + "\r\ny\r\n", {"x", "y"}},
      {"one byte beyond, CR, then an empty line", "x\r" + beyond + "\r\ry", {"x", "", "y"}},
      {"beyond at the end without a line end", "x\n" + beyond, {"x"}},
      {"several megabytes in one line", "x\n" + std::string(5 * kLimit, 'c') + "\ny", {"x", "y"}},
      {"two long lines in a row", beyond + "\n" + beyond + "\r\nz", {"z"}},
  };
  const std::vector<std::vector<size_t>> piece_sizes = {
      {1 << 30}, {16384}, {kLimit}, {kLimit + 1}, {1, 16383, 7}, {3, kLimit - 1}, {kLimit + 2, 1}};
  for (const auto& c : cases) {
    ASSERT_EQ(Expected(c.page), c.lines) << c.what;
    for (const auto& sizes : piece_sizes)
      EXPECT_EQ(FeedInPieces(c.page, sizes), c.lines) << c.what << ", pieces of " << sizes[0];
  }
}

// Pages of short lines, lines about the limit and every kind of line end, cut into pieces at
// random: the same lines as SplitLines gives, less those beyond the limit.
TEST(PageLines, AgreesWithTheLineRuleOnRandomPages) {
  std::mt19937 random(7);
  const char* const ends[] = {"\n", "\r", "\r\n", "\n\r", ""};
  for (int round = 0; round < 20; ++round) {
    std::string page;
    for (int line = 0; line < 12; ++line) {
      const size_t length = random() % 3 == 0 ? kLimit - 2 + random() % 5 : random() % 50;
      page.append(length, static_cast<char>('a' + line));
      page += ends[random() % 5];
    }
    const std::vector<size_t> sizes = {1 + random() % 5000, 1 + random() % kLimit,
                                       1 + random() % 3};
    EXPECT_EQ(FeedInPieces(page, sizes), Expected(page)) << "round " << round;
  }
}

}  // namespace
}  // namespace orvandel
