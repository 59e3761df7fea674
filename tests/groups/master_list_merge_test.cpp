// The merge of found names into the master list, without a window: collation from ICU, the
// character-order merge, the limit, and the bytes written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/groups/master_list_merge.h"
#include "tests/support/temp_dir.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using test_support::TempDir;
using test_support::WriteBytes;

// Each pair goes in both ways round, so leaving the input as it stands can't pass. Several pairs
// contradict byte order: "-" (0x2D) is greater than "+" (0x2B), yet "alt.c-" precedes "alt.c++",
// and "C" (0x43) is less than "c" (0x63), yet "alt.c" precedes "alt.C". The lone byte 0xE9 has to
// be read as Latin-1 for é to land next to e.
TEST(SortByCollation, UsesUsEnglishCollationNotByteOrder) {
  const std::vector<std::pair<std::string, std::string>> before = {
      {"alt.c-", "alt.c++"}, {"alt.b_x", "alt.b.x"},
      {"alt.c", "alt.C"},    {"comp.lang.c.moderated", "comp.lang.c++"},
      {"alt.c", "alt.c.x"},  {"alt.e", "alt.\xe9"},  // é sorts right after e
  };
  for (const auto& [first, second] : before) {
    EXPECT_EQ(SortByCollation({second, first}), (Lines{first, second})) << first;
    EXPECT_EQ(SortByCollation({first, second}), (Lines{first, second})) << first;
  }
  // Sorting keeps repeated names; dropping repeats is left to MasterListBytes.
  EXPECT_EQ(SortByCollation({"alt.d", "alt.b", "alt.b", "alt.a"}),
            (Lines{"alt.a", "alt.b", "alt.b", "alt.d"}));
  EXPECT_EQ(SortByCollation({}), Lines{});
}

// The order is strict: a name does not come before itself, and a prefix comes before the longer
// name.
TEST(ComesBefore, ComparesUnsignedBytesWithPrefixFirst) {
  EXPECT_TRUE(ComesBefore("alt.c", "alt.c.x"));
  EXPECT_FALSE(ComesBefore("alt.c.x", "alt.c"));
  EXPECT_FALSE(ComesBefore("alt.c", "alt.c"));
  EXPECT_TRUE(ComesBefore("alt.C", "alt.c"));
  // 0xE9 is 233 unsigned but -23 as a signed char, so comparing plain char where it is signed
  // would put it before "z" (122).
  EXPECT_TRUE(ComesBefore("alt.z", "alt.\xe9"));
  // "-" is 0x2D and "0" is 0x30. The merge drops found names that fall before "0", which is why
  // "-x" is missing from the merged lists below.
  EXPECT_TRUE(ComesBefore("-x", "0"));
  EXPECT_TRUE(ComesBefore("", "0"));
}

TEST(SortByCharacterOrder, SortsByUnsignedBytes) {
  // The fifth "." (0x2E) against "_" (0x5F) decides that "alt_x" goes last, even after the name
  // ending in 0xE9.
  EXPECT_EQ(SortByCharacterOrder({"alt_x", "alt.\xe9", "alt.c-", "alt.C", "alt.c++", "alt.c"}),
            (Lines{"alt.C", "alt.c", "alt.c++", "alt.c-", "alt.\xe9", "alt_x"}));
}

// Sorts the found names first, as the merge takes them in character order, then feeds the master
// lines in their own order. Finish has to run before TakeMerged, because names that belong after
// the last master line are still waiting until then. The result of AddMasterLine is ignored, so
// this suits only lists within the limit.
Lines Merge(const Lines& master, const Lines& found, size_t limit = kMaxMergedLines) {
  MasterListMerge merge(SortByCharacterOrder(found), limit);
  for (const auto& line : master)
    merge.AddMasterLine(line);
  merge.Finish();
  return merge.TakeMerged();
}

TEST(MasterListMerge, PlacesFoundNamesByCharacterOrder) {
  struct Case {
    const char* what;
    Lines master, found, merged;
  };
  // In the first case the found names sort to alt.a, alt.b, alt.b, alt.d: alt.a equals a master
  // line and is dropped, both alt.b go in before alt.c, and alt.d follows at the end. With no
  // master lines the output switches to collation order, so alt.c precedes alt.C.
  const std::vector<Case> cases = {
      {"names at their places, one equal to a master line dropped",
       {"alt.a", "alt.c"},
       {"alt.b", "alt.d", "alt.b", "alt.a"},
       {"alt.a", "alt.b", "alt.b", "alt.c", "alt.d"}},
      {"collation and character order differ: both inserted at their places",
       {"alt.a", "alt.c+z", "alt.d"},
       {"alt.c-", "alt.c++"},
       {"alt.a", "alt.c++", "alt.c+z", "alt.c-", "alt.d"}},
      {"a name with \"_\" holds back no other name",
       {"alt.a", "alt.m", "alt.z", "comp.a"},
       {"alt_x", "alt.b", "alt.n"},
       {"alt.a", "alt.b", "alt.m", "alt.n", "alt.z", "alt_x", "comp.a"}},
      {"a name equal to any master line is dropped, also after other names",
       {"alt.a", "alt.c", "alt.e"},
       {"alt.c", "alt.b", "alt.e", "alt.d"},
       {"alt.a", "alt.b", "alt.c", "alt.d", "alt.e"}},
      {"a name before \"0\" is dropped before the first master line",
       {"alt.a"},
       {"-x", "alt.b"},
       {"alt.a", "alt.b"}},
      {"no master list: names in collation order after \"0\"",
       {},
       {"alt.d", "-x", "alt.C", "alt.c", "alt.c"},
       {"alt.c", "alt.c", "alt.C", "alt.d"}},
      {"the last master line stays when nothing comes after it",
       {"alt.a", "alt.z"},
       {"alt.b"},
       {"alt.a", "alt.b", "alt.z"}},
      {"master lines are never dropped: empty and repeated lines stay",
       {"alt.a", "", "alt.a", "alt.a", "comp.x"},
       {"alt.b", "comp.a"},
       {"alt.a", "", "alt.a", "alt.a", "alt.b", "comp.a", "comp.x"}},
      {"bytes above 0x7F come after ASCII",
       {"alt.a", "alt.z"},
       {"alt.\xe9"},
       {"alt.a", "alt.z", "alt.\xe9"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Merge(c.master, c.found), c.merged) << c.what;
}

TEST(MasterListMerge, StopsBeyondTheLimit) {
  MasterListMerge merge(Lines{"alt.b"}, 3);
  EXPECT_TRUE(merge.AddMasterLine("alt.a"));
  EXPECT_TRUE(merge.AddMasterLine("alt.c"));  // alt.b and alt.c: three lines, at the limit
  EXPECT_FALSE(merge.overflowed());
  // A fourth line would pass the limit of 3. The overflow lasts: Finish reports failure too.
  EXPECT_FALSE(merge.AddMasterLine("alt.d"));
  EXPECT_TRUE(merge.overflowed());
  EXPECT_FALSE(merge.Finish());
}

// Only neighbours are compared, so the alt.b after alt.c stays while the doubled one is written
// once. Every line written, the last included, ends in CR LF.
TEST(MasterListBytes, DropsALineEqualToTheNextOne) {
  EXPECT_EQ(MasterListBytes({"alt.a", "alt.b", "alt.b", "alt.c", "alt.b"}),
            "alt.a\r\nalt.b\r\nalt.c\r\nalt.b\r\n");
  EXPECT_EQ(MasterListBytes({"", "", "a"}), "\r\na\r\n");
  EXPECT_EQ(MasterListBytes({}), "");
}

TEST(MergeWithMasterList, StreamsTheFileWithAnyLineEnds) {
  TempDir dir;
  const std::string path = dir.File("groups.txt");
  // LF without a final line end, CR LF, and CR alone must all yield the same two master lines.
  for (const char* bytes : {"alt.a\nalt.c", "alt.a\r\nalt.c\r\n", "alt.a\ralt.c\r"}) {
    WriteBytes(path, bytes);
    const MergeResult result = MergeWithMasterList(path, {"alt.b", "alt.d"});
    EXPECT_EQ(result.status, MergeStatus::kMerged);
    EXPECT_EQ(result.merged, (Lines{"alt.a", "alt.b", "alt.c", "alt.d"}));
  }
  // No master line, in a missing or an empty file: the names in collation order.
  const Lines found = SortByCharacterOrder({"alt.b", "alt.C", "alt.c"});
  // A missing file counts as an empty master list, not as an error.
  const MergeResult missing = MergeWithMasterList(dir.File("none.txt"), found);
  EXPECT_EQ(missing.status, MergeStatus::kMerged);
  EXPECT_EQ(missing.merged, (Lines{"alt.b", "alt.c", "alt.C"}));
  WriteBytes(path, "");
  EXPECT_EQ(MergeWithMasterList(path, found).merged, (Lines{"alt.b", "alt.c", "alt.C"}));
}

// Taking an unreadable list for an empty one would give a merged list of found names alone, with
// every master line lost.
TEST(MergeWithMasterList, AMasterListThatCannotBeReadIsUnreadableNotEmpty) {
  TempDir dir;
  // A folder opens but every read fails.
  EXPECT_EQ(MergeWithMasterList(dir.path(), {"alt.b"}).status, MergeStatus::kMasterUnreadable);
  // Root reads a file whatever its mode bits say, so mode 0 proves nothing there.
  if (::geteuid() != 0) {
    const std::string path = dir.File("groups.txt");
    WriteBytes(path, "alt.a\n");
    ::chmod(path.c_str(), 0);
    EXPECT_EQ(MergeWithMasterList(path, {"alt.b"}).status, MergeStatus::kMasterUnreadable);
  }
}

// Ten master lines and alt.x make eleven, so a limit of 11 is just enough and 10 is one short.
// alt.x sorts after alt.9, so it is the last line that tips the count.
TEST(MergeWithMasterList, TooManyLines) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 10; ++i)
    bytes += "alt." + std::to_string(i) + "\n";
  WriteBytes(dir.File("groups.txt"), bytes);
  EXPECT_EQ(MergeWithMasterList(dir.File("groups.txt"), {"alt.x"}, 11).status,
            MergeStatus::kMerged);
  EXPECT_EQ(MergeWithMasterList(dir.File("groups.txt"), {"alt.x"}, 10).status,
            MergeStatus::kTooManyLines);
}

}  // namespace
}  // namespace orvandel
