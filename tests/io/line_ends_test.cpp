// The one line-end rule: where the first and the last line end of some bytes are, and how many
// bytes a line end takes, also when a CR LF is split between two pieces.
#include "app/io/line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvandel {
namespace {

constexpr size_t kNone = std::string_view::npos;

struct FindCase {
  std::string bytes;
  size_t from;
  size_t first;  // FindLineEnd(bytes, from)
  size_t last;   // FindLastLineEnd(bytes)
};

TEST(LineEnds, FindsTheFirstAndTheLastLineEnd) {
  const std::string long_line(10000, 'x');  // longer than a block of the search
  const std::vector<FindCase> cases = {
      {"", 0, kNone, kNone},
      {"abc", 0, kNone, kNone},
      {"a\nb", 0, 1, 1},
      {"a\rb", 0, 1, 1},
      {"a\r\nb", 0, 1, 2},
      {"\n\r", 0, 0, 1},
      {"\r\n", 0, 0, 1},
      {"ab\rcd\nef", 0, 2, 5},                          // a CR before the first LF comes first
      {"ab\ncd\ref", 0, 2, 5},                          // a CR after the last LF comes last
      {"a\nb\nc", 2, 3, 3},                             // from the start index on
      {"a\nb", 3, kNone, 1},                            // from the end
      {long_line + "\r" + long_line, 0, 10000, 10000},  // CR only, past a block boundary
      {long_line + "\n" + long_line, 5000, 10000, 10000},
      {"\r" + long_line + long_line, 1, kNone, 0},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindLineEnd(c.bytes, c.from), c.first) << c.bytes.substr(0, 20) << " from " << c.from;
    EXPECT_EQ(FindLastLineEnd(c.bytes), c.last) << c.bytes.substr(0, 20);
  }
}

TEST(LineEnds, BlockBoundariesDoNotHideALineEnd) {
  for (size_t at : {4094, 4095, 4096, 4097, 8191, 8192}) {
    for (char end : {'\n', '\r'}) {
      std::string bytes(9000, 'x');
      bytes[at] = end;
      EXPECT_EQ(FindLineEnd(bytes), at) << at;
      EXPECT_EQ(FindLineEnd(bytes, at), at) << at;
      EXPECT_EQ(FindLineEnd(bytes, at + 1), kNone) << at;
      EXPECT_EQ(FindLastLineEnd(bytes), at) << at;
    }
  }
}

TEST(LineEnds, PassesOneLineEnd) {
  struct PassCase {
    std::string bytes;
    size_t at;
    size_t next;
    bool may_continue;
  };
  const std::vector<PassCase> cases = {
      {"a\nb", 1, 2, false},   {"a\rb", 1, 2, false},
      {"a\r\nb", 1, 3, false}, {"a\n\rb", 1, 2, false},  // LF CR is two line ends
      {"a\r", 1, 2, true},                               // the next piece may bring its LF
      {"a\n", 1, 2, false},    {"a\r\n", 1, 3, false},
  };
  for (const PassCase& c : cases) {
    const LineEnd end = PassLineEnd(c.bytes, c.at);
    EXPECT_EQ(end.next, c.next) << c.bytes;
    EXPECT_EQ(end.may_continue, c.may_continue) << c.bytes;
  }
}

}  // namespace
}  // namespace orvandel
