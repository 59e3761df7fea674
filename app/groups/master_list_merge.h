// Merging newly found newsgroup names into the master list groups.txt.
//
// The merge compares in character order: byte by byte as unsigned codes, a proper prefix first.
// The found names are sorted in that same order, so each one reaches the master line it belongs
// before and is dropped only when it equals the master line placed last, repeats a neighbour
// (collapsed when the file is written), or comes before both the first master line and "0".
// (Sorted by collation instead, one name such as "alt_x", which collation puts before "alt.a"
// and character order after every "alt." name, held back every found name behind it until its
// place had passed, and those were dropped.) A master list without lines is created from the
// found names in the collation order of US English (default strength, through collation keys).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvandel {

// The merged list may hold at most this many lines; beyond it groups.txt is left as it is.
inline constexpr size_t kMaxMergedLines = 200000;

// Whether `a` comes before `b` in character order.
bool ComesBefore(std::string_view a, std::string_view b);

// `names` in ascending US English collation order, each name's key computed once. Names with
// equal keys keep their order. Bytes are Latin-1 characters.
std::vector<std::string> SortByCollation(std::vector<std::string> names);

// `names` in ascending character order, the order the merge takes them in.
std::vector<std::string> SortByCharacterOrder(std::vector<std::string> names);

// The merge as a stream: master lines go in one by one, in file order; the merged list grows.
class MasterListMerge {
 public:
  // REQUIRES: `sorted_found` is in the order SortByCharacterOrder gives.
  MasterListMerge(std::vector<std::string> sorted_found, size_t max_lines);
  MasterListMerge(const MasterListMerge&) = delete;
  MasterListMerge& operator=(const MasterListMerge&) = delete;

  // Places the found names that come before `line`, then `line`. Returns false once the merged
  // list has grown beyond max_lines; later calls do nothing.
  bool AddMasterLine(std::string_view line);
  // Places the found names left after the last master line; when no master line came at all,
  // the found names make the list in collation order. Returns false on overflow.
  bool Finish();

  bool overflowed() const { return overflowed_; }
  // The merged list so far; moved out by TakeMerged.
  std::vector<std::string> TakeMerged() { return std::move(merged_); }

 private:
  void Place(std::string line);  // appends, watching the limit

  std::vector<std::string> found_;     // found names in character order
  size_t next_found_ = 0;              // first found name not yet placed or dropped
  bool any_master_line_ = false;       // AddMasterLine has been called
  std::string previous_master_ = "0";  // the master line placed last
  const size_t max_lines_;             // the merged list's limit
  std::vector<std::string> merged_;    // master lines and found names in merged order
  bool overflowed_ = false;            // merged_ went beyond max_lines_
};

enum class MergeStatus {
  kMerged,            // the merged list is complete
  kTooManyLines,      // it would exceed the limit
  kMasterUnreadable,  // groups.txt exists but could not be read to its end
};

struct MergeResult {
  MergeStatus status = MergeStatus::kMerged;
  std::vector<std::string> merged;  // complete only with kMerged
};

// Streams the master list at `path` through a MasterListMerge; `sorted_found` is in the order
// SortByCharacterOrder gives. A missing file is an empty master list; a file that cannot be
// opened for another reason, or fails part-way, is kMasterUnreadable, so it is never rewritten
// from a partial read.
MergeResult MergeWithMasterList(const std::string& path, std::vector<std::string> sorted_found,
                                size_t max_lines = kMaxMergedLines);

// What a merge that would pass kMaxMergedLines says about the master list `file`, which it leaves
// as it is: "the merged list would hold more than 200000 lines; FILE is left as it is". The
// window and orvandel-cli say the same.
std::string TooManyMergedLinesText(std::string_view file);

// The bytes of the new groups.txt: every line of `merged` followed by CR LF, except a line that
// equals the line right after it.
std::string MasterListBytes(const std::vector<std::string>& merged);

}  // namespace orvandel
