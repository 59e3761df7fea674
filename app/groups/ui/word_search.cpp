/*
 * Numbers each search as a new run, hands it to a worker of its own, and answers the workers'
 * questions about whether their run still counts.
 */
#include "app/groups/ui/word_search.h"

#include <memory>

#include "app/groups/ui/word_search_worker.h"

namespace orvandel {

WordSearch::WordSearch(LineSink& matches, std::function<void()> clear_matches, WorkerSet& workers,
                       std::string master_list, std::function<void()> master_list_found)
    : matches_(matches),
      clear_matches_(std::move(clear_matches)),
      workers_(workers),
      master_list_(std::move(master_list)),
      master_list_found_(std::move(master_list_found)) {}

void WordSearch::Start(std::string text) {
  stop_requested_.store(false);
  Run run;
  {
    // A newer run first, so the running search adds nothing after the list is emptied.
    MutexLock lock(mutex_);
    run = runs_.Start(mutex_);
    clear_matches_();
    closing_line_shown_ = false;
  }
  // Done after the lock is released: the worker's thread starts inside its constructor and takes
  // the same mutex to show matches.
  workers_.Add(std::make_shared<WordSearchWorker>(*this, run, matches_, master_list_,
                                                  std::move(text), workers_.threads()));
}

bool WordSearch::ClosingLineShown() {
  MutexLock lock(mutex_);
  return closing_line_shown_;
}

void WordSearch::MasterListFound() const {
  if (master_list_found_)
    master_list_found_();
}

// A stale answer here only prolongs a search slightly; whether a superseded run may still show
// matches is decided by IsCurrentLocked.
bool WordSearch::GoesOn(Run run) const {
  return !stop_requested_.load(std::memory_order_relaxed) && runs_.LooksCurrent(run);
}

}  // namespace orvandel
