// The one word rule of search texts, newsgroup listings and NNTP replies.
#include "app/io/words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvandel {
namespace {

TEST(SplitWords, OnlyBlanksSeparate) {
  using namespace std::literals;
  const std::vector<std::pair<std::string, std::vector<std::string_view>>> cases = {
      {"", {}},
      {"   ", {}},
      {"211 1 2 3 alt.test", {"211", "1", "2", "3", "alt.test"}},
      {"  comp   lang  ", {"comp", "lang"}},
      {"a\tb c", {"a\tb", "c"}},              // a tab belongs to its word
      {"\xe9t\xe9 x", {"\xe9t\xe9", "x"}},    // bytes above 127 too
      {"x\0y \r z"s, {"x\0y"sv, "\r", "z"}},  // and NUL and line-end bytes
  };
  for (const auto& [line, words] : cases)
    EXPECT_EQ(SplitWords(line), words) << line;
}

TEST(SplitWords, WordsPointIntoTheLine) {
  const std::string line = " group  alt.test";
  const std::vector<std::string_view> words = SplitWords(line);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].data(), line.data() + 1);
  EXPECT_EQ(words[1].data(), line.data() + 8);
}

}  // namespace
}  // namespace orvandel
