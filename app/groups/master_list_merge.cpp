#include "app/groups/master_list_merge.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "app/io/lines_file.h"

namespace orvandel {

namespace {

// Each byte becomes the code point of the same value. Without the step through unsigned char, a
// signed char holding 0xE9 would widen to 0xFFE9 instead of 0x00E9.
icu::UnicodeString FromLatin1(std::string_view bytes) {
  icu::UnicodeString text;
  for (char c : bytes)
    text.append(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return text;
}

std::string SortKey(const icu::Collator& collator, std::string_view name) {
  const icu::UnicodeString text = FromLatin1(name);
  std::string key(name.size() * 4 + 16, '\0');
  auto* out = reinterpret_cast<uint8_t*>(key.data());
  int32_t length = collator.getSortKey(text, out, static_cast<int32_t>(key.size()));
  // getSortKey returns the length it needs even when the buffer is too small, so a second call
  // with exactly that size gets the whole key.
  if (length > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<size_t>(length));
    out = reinterpret_cast<uint8_t*>(key.data());
    length = collator.getSortKey(text, out, length);
  }
  key.resize(static_cast<size_t>(std::max(length, 0)));
  return key;
}

}  // namespace

bool ComesBefore(std::string_view a, std::string_view b) {
  // char_traits<char> compares as unsigned char, so bytes above 0x7F come after ASCII.
  return a.compare(b) < 0;
}

std::vector<std::string> SortByCollation(std::vector<std::string> names) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale("en", "US"), status));
  if (U_FAILURE(status) || !collator) {
    // Without collation data the merge still keeps every name it can place.
    std::stable_sort(names.begin(), names.end(), ComesBefore);
    return names;
  }
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const auto& name : names)
    keys.push_back(SortKey(*collator, name));
  // Indexes are sorted instead of names, so keys[i] keeps belonging to names[i]. As order is a
  // permutation, each name is moved out exactly once below.
  std::vector<size_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  // Keys compare as unsigned bytes, as collation keys are meant to.
  std::stable_sort(order.begin(), order.end(),
                   [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (size_t index : order)
    sorted.push_back(std::move(names[index]));
  return sorted;
}

std::vector<std::string> SortByCharacterOrder(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(), ComesBefore);
  return names;
}

MasterListMerge::MasterListMerge(std::vector<std::string> sorted_found, size_t max_lines)
    : found_(std::move(sorted_found)), max_lines_(max_lines) {}

void MasterListMerge::Place(std::string line) {
  // A list of exactly max_lines_ lines is still accepted; the flag is set by the first line beyond
  // it.
  if (merged_.size() >= max_lines_) {
    overflowed_ = true;
    return;
  }
  merged_.push_back(std::move(line));
}

bool MasterListMerge::AddMasterLine(std::string_view line) {
  if (overflowed_)
    return false;
  any_master_line_ = true;
  // With master lines "alt.b" and "alt.d", a found "alt.b" is not before the first, so it waits;
  // at "alt.d" it equals previous_master_ and is dropped, while "alt.c" is placed.
  while (next_found_ < found_.size() && ComesBefore(found_[next_found_], line)) {
    const std::string& name = found_[next_found_++];
    // A name that does not come after the master line placed last has no place left.
    if (ComesBefore(previous_master_, name))
      Place(name);
  }
  Place(std::string(line));
  previous_master_ = line;
  return !overflowed_;
}

bool MasterListMerge::Finish() {
  if (overflowed_)
    return false;
  // Re-sorting is possible because only AddMasterLine advances next_found_, which is therefore
  // still 0 here.
  if (!any_master_line_)
    found_ = SortByCollation(std::move(found_));
  for (; next_found_ < found_.size(); ++next_found_) {
    const std::string& name = found_[next_found_];
    if (ComesBefore(previous_master_, name))
      Place(name);
  }
  return !overflowed_;
}

MergeResult MergeWithMasterList(const std::string& path, std::vector<std::string> sorted_found,
                                size_t max_lines) {
  MergeResult result;
  MasterListMerge merge(std::move(sorted_found), max_lines);
  // Only a missing master list is an empty one; a list that cannot be opened or read to its
  // end is never rewritten from what was read.
  const StreamedLines read =
      StreamLinesFile(path, [&merge](std::string_view line) { return merge.AddMasterLine(line); });
  if (read.status == ReadStatus::kReadError || read.status == ReadStatus::kCannotOpen) {
    result.status = MergeStatus::kMasterUnreadable;
    return result;
  }
  // Finish also reports an overflow that happened while master lines were streaming.
  if (!merge.Finish()) {
    result.status = MergeStatus::kTooManyLines;
    return result;
  }
  result.merged = merge.TakeMerged();
  return result;
}

std::string TooManyMergedLinesText(std::string_view file) {
  return "the merged list would hold more than " + std::to_string(kMaxMergedLines) + " lines; " +
         std::string(file) + " is left as it is";
}

std::string MasterListBytes(const std::vector<std::string>& merged) {
  size_t total = 0;
  for (const auto& line : merged)
    total += line.size() + 2;
  std::string bytes;
  bytes.reserve(total);
  for (size_t i = 0; i < merged.size(); ++i) {
    // Comparing with the next line keeps the last of a run of equal lines, so three equal
    // neighbours are written once.
    if (i + 1 < merged.size() && merged[i] == merged[i + 1])
      continue;
    bytes += merged[i];
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace orvandel
