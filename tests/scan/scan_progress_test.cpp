// The scan's count rule while entries leave the list: the next claim falls on the server that
// moved into a claimed place, a counted entry that leaves is uncounted.
#include "app/scan/scan_progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvandel {
namespace {

// Claims `claims` positions and counts the listed ones of them.
ScanProgress Progress(size_t claims, const std::vector<size_t>& counted) {
  ScanProgress progress;
  for (size_t k = 0; k < claims; ++k)
    progress.Claimed();
  for (size_t position : counted)
    progress.Count(position);
  return progress;
}

TEST(ScanProgress, AnEntryLeavingMovesTheClaimsAndCountsWithIt) {
  // Three claimed (0, 1, 2), 0 and 2 counted, 1 still probed.
  const struct {
    const char* what;
    size_t leaving;
    size_t next;
    int32_t counted;
  } cases[] = {
      {"a counted entry", 0, 2, 1},           {"the entry being probed", 1, 2, 2},
      {"the last claimed, counted", 2, 2, 1}, {"an entry not yet claimed", 3, 3, 2},
      {"past every entry", 40, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScanProgress progress = Progress(3, {0, 2});
    progress.EntryLeaving(c.leaving);
    EXPECT_EQ(progress.next(), c.next);
    EXPECT_EQ(progress.counted(), c.counted);
  }
}

// Counts follow their entries: once an entry has left, the one that moved into its place is
// uncounted on leaving only if it was counted itself.
TEST(ScanProgress, CountsMoveUpWithTheirEntries) {
  ScanProgress progress = Progress(3, {2});
  progress.EntryLeaving(0);  // entry 2 is now at 1
  EXPECT_EQ(progress.counted(), 1);
  progress.EntryLeaving(0);  // the uncounted one
  EXPECT_EQ(progress.counted(), 1);
  progress.EntryLeaving(0);  // the counted one, now at 0
  EXPECT_EQ(progress.counted(), 0);
  EXPECT_EQ(progress.next(), 0u);
}

TEST(ScanProgress, RewindKeepsCountsAndRestartForgetsThem) {
  ScanProgress progress = Progress(2, {0, 1});
  progress.RewindClaims();
  EXPECT_EQ(progress.next(), 0u);
  EXPECT_EQ(progress.counted(), 2);
  progress.Restart();
  EXPECT_EQ(progress.counted(), 0);
  progress.EntryLeaving(0);  // nothing counted any more
  EXPECT_EQ(progress.counted(), 0);
}

}  // namespace
}  // namespace orvandel
