// What the probe reads from reply lines: the GROUP reply's estimate.
#include "app/scan/reply_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvandel {
namespace {

// Feeds single reply lines to ReadGroupReply and checks the two results it gives: whether the
// newsgroup counts as found, and the text of its estimate. They are independent, as a readable
// count above zero is enough for the first while the second needs every number present to be
// readable.
struct GroupCase {
  const char* reply;
  bool counted;
  std::optional<std::string> cell;
};

class GroupReplyTable : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupReplyTable, ReadsTheEstimate) {
  const GroupEstimate estimate = ReadGroupReply(GetParam().reply);
  EXPECT_EQ(estimate.counted, GetParam().counted);
  EXPECT_EQ(estimate.cell, GetParam().cell);
}

// Missing numbers read as 0, so "211 7 3" gives 0 - 3 = -3. Each number must fit 32 bits, but
// their difference wraps: 2147483647 + 2147483648 = 4294967295 becomes -1. A minus sign is
// accepted, a plus sign is not.
INSTANTIATE_TEST_SUITE_P(
    Replies, GroupReplyTable,
    ::testing::Values(GroupCase{"211 1500 1000 2622 alt.test", true, "1500 to 1622"},
                      GroupCase{"211 0 0 0 alt.test", false, "0 to 0"},
                      GroupCase{"211 0 1 0 alt.empty", false, "0 to -1"},
                      GroupCase{"211", false, "0 to 0"}, GroupCase{"211 7", true, "7 to 0"},
                      GroupCase{"211 7 3", true, "7 to -3"},
                      GroupCase{"  211  12  1  40 ", true, "12 to 39"},
                      GroupCase{"411 no such group", false, std::nullopt},
                      GroupCase{"2110 5 1 9", false, std::nullopt},
                      GroupCase{"", false, std::nullopt},
                      GroupCase{"211 many 1 9", false, std::nullopt},
                      GroupCase{"211 99999999999 1 9", false, std::nullopt},
                      GroupCase{"211 5 x 9", true, std::nullopt},
                      GroupCase{"211 5 1 4294967296", true, std::nullopt},
                      GroupCase{"211 -5 1 9", false, "-5 to 8"},
                      GroupCase{"211 1 -2147483648 2147483647", true, "1 to -1"},
                      GroupCase{"211 +5 1 9", false, std::nullopt}));

}  // namespace
}  // namespace orvandel
