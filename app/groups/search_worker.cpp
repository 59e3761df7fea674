#include "app/groups/search_worker.h"

#include <mutex>
#include <optional>

#include "app/shell/quorvane.h"

namespace orvandel {

namespace {

// Matches are handed to the list box in batches of at most this many, so a search that matches
// every line costs one lock per batch rather than one per line.
constexpr size_t kBatchLines = 512;

constexpr char kFinished[] = "Finished searching.";

}  // namespace

Search::Search(Quorvane& parent, uint64_t run, std::string text)
    : parent_(parent), run_(run), text_(std::move(text)) {
  thread_.Start([this] { Run(); });
}

void Search::Run() {
  const std::optional<std::vector<std::string>> words = ParseSearchText(text_);
  if (!words) {
    // More words than the field has room for: the list shows only the closing line.
    Deliver(kFinished);
    return;
  }
  const WordMatcher matcher(*words);
  const SearchEnd end = SearchMasterList(parent_.DataFile("groups.txt"), matcher, *this);
  // After a stop the matches found so far stay, without the closing line; a missing or failing
  // file ends like a completed search.
  Deliver(end == SearchEnd::kStopped ? nullptr : kFinished);
}

bool Search::StopRequested() {
  return quit_.load(std::memory_order_relaxed) || parent_.schst.load(std::memory_order_relaxed) ||
         parent_.searchRun.load(std::memory_order_relaxed) != run_;
}

void Search::Matched(std::string_view line) {
  pending_.emplace_back(line);
  // The first match is shown at once; later ones in batches.
  if (pending_.size() >= kBatchLines || !shown_any_)
    Deliver();
}

void Search::Deliver(const char* closing) {
  if (closing != nullptr)
    pending_.emplace_back(closing);
  if (pending_.empty())
    return;
  std::lock_guard<std::mutex> lock(parent_.searchLock);
  if (parent_.searchRun.load() == run_)
    parent_.list7.AppendMany(std::move(pending_));
  pending_.clear();
  shown_any_ = true;
}

}  // namespace orvandel
