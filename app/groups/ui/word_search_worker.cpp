#include "app/groups/ui/word_search_worker.h"

#include <optional>

namespace orvandel {

namespace {

// Matches are handed to the list in batches of at most this many, so a search that matches
// every line costs one lock per batch rather than one per line.
constexpr size_t kBatchLines = 512;

constexpr char kFinished[] = "Finished searching.";

}  // namespace

WordSearchWorker::WordSearchWorker(WordSearch& search, WordSearch::Run run, LineSink& matches,
                                   std::string master_list, std::string text,
                                   ThreadStarter& threads)
    : search_(search),
      run_(run),
      matches_(matches),
      master_list_(std::move(master_list)),
      text_(std::move(text)) {
  thread_.Start(threads, [this] { Run(); });
}

void WordSearchWorker::Run() {
  const std::optional<std::vector<std::string>> words = ParseSearchText(text_);
  if (!words) {
    // More words than the field has room for: the list shows only the closing line.
    Deliver(kFinished);
    return;
  }
  const WordMatcher matcher(*words);
  const SearchEnd end = SearchMasterList(master_list_, matcher, *this);
  // After a stop the matches found so far stay, without the closing line; a missing or failing
  // file ends like a completed search.
  Deliver(end == SearchEnd::kStopped ? nullptr : kFinished);
}

bool WordSearchWorker::StopRequested() {
  return quit_.load(std::memory_order_relaxed) || !search_.GoesOn(run_);
}

void WordSearchWorker::Matched(std::string_view line) {
  pending_.emplace_back(line);
  // The first match is shown at once; later ones in batches.
  if (pending_.size() >= kBatchLines || !shown_any_)
    Deliver();
}

void WordSearchWorker::Deliver(const char* closing) {
  if (closing != nullptr)
    pending_.emplace_back(closing);
  if (pending_.empty())
    return;
  {
    MutexLock lock(search_.mutex());
    if (search_.IsCurrentLocked(run_)) {
      matches_.AppendMany(std::move(pending_));
      if (closing != nullptr)
        search_.MarkClosingLineShownLocked();
    }
  }
  pending_.clear();
  shown_any_ = true;
}

}  // namespace orvandel
