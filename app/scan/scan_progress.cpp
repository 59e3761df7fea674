/*
 * Keeps marks, their total and the claim cursor in step as entries leave.
 */
#include "app/scan/scan_progress.h"

namespace orvandel {

void ScanProgress::Count(size_t position) {
  if (counted_.size() <= position)
    counted_.resize(position + 1, false);
  counted_[position] = true;
  ++counted_count_;
}

void ScanProgress::Restart() {
  counted_.clear();
  next_ = 0;
  counted_count_ = 0;
}

void ScanProgress::EntryLeaving(size_t position) {
  if (position < counted_.size()) {
    // Read before the erase shifts the next entry's mark here.
    if (counted_[position])
      --counted_count_;
    counted_.erase(counted_.begin() + static_cast<std::ptrdiff_t>(position));
  }
  // With next_ at 3, removing 1 gives 2; removing 3 leaves 3.
  if (position < next_)
    --next_;
}

}  // namespace orvandel
