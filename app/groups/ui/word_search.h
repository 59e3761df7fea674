// The word search of the Define Newsgroup List page: which search is the newest, its stop
// request, and the start of its worker over the master list.
//
// Each search is a run of `runs_`. A worker shows its matches only under `mutex_` and only
// while its run is current, and a start makes the new run current and empties the match list
// under that lock too: once Start has emptied the list, no older search adds another line.
// `mutex_` is a leaf: nothing else is taken while it is held, but the match list's own lock
// inside the append.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "app/base/mutex.h"
#include "app/base/run_generation.h"
#include "app/base/sinks.h"
#include "app/base/thread_annotations.h"
#include "app/base/worker.h"

namespace orvandel {

class WordSearch {
 public:
  using Run = RunGeneration::Run;

  // `matches` is the match list, which `clear_matches` empties; `master_list` the path of
  // groups.txt. `master_list_found`, when given, is called on a search's thread each time a
  // search has opened the master list, before its first match.
  // REQUIRES: `matches`, `workers` and what `master_list_found` reaches outlive every search
  // started (the window joins its workers before its controls go).
  WordSearch(LineSink& matches, std::function<void()> clear_matches, WorkerSet& workers,
             std::string master_list, std::function<void()> master_list_found = {});
  WordSearch(const WordSearch&) = delete;
  WordSearch& operator=(const WordSearch&) = delete;

  // Ends the running search's additions, empties the match list and starts searching for the
  // words of `text`. Throws std::system_error when the system refuses the search a thread (the
  // list is empty then). GUI thread.
  void Start(std::string text) EXCLUDES(mutex_);
  // Asks the running search to stop: the matches it found stay, without the closing line.
  void Stop() { stop_requested_.store(true); }
  // Whether the newest search has shown its closing line, which is then the match list's last
  // line until the next start: the one line of the list that is no master-list line.
  bool ClosingLineShown() EXCLUDES(mutex_);

  // ---- for its workers, any thread ----
  // Whether search `run` should go on: still the newest and not asked to stop. Without a lock,
  // only for stopping early.
  bool GoesOn(Run run) const;
  // The lock a worker holds while it checks its run and shows matches.
  Mutex& mutex() RETURN_CAPABILITY(mutex_) { return mutex_; }
  // Whether `run` is the newest search, as one step with the showing that follows.
  bool IsCurrentLocked(Run run) const REQUIRES(mutex_) {
    return runs_.IsCurrentLocked(run, mutex_);
  }
  // The current search has just shown its closing line.
  void MarkClosingLineShownLocked() REQUIRES(mutex_) { closing_line_shown_ = true; }
  // A search has opened the master list.
  void MasterListFound() const;

 private:
  LineSink& matches_;                              // the match list the workers fill
  const std::function<void()> clear_matches_;      // empties it, at each start
  WorkerSet& workers_;                             // owns every worker started
  const std::string master_list_;                  // path of groups.txt
  const std::function<void()> master_list_found_;  // told when a search opens it; may be empty
  Mutex mutex_;         // makes a start and a worker's showing one step each
  RunGeneration runs_;  // the newest search; started under mutex_
  bool closing_line_shown_ GUARDED_BY(mutex_) = false;  // by the newest search
  std::atomic<bool> stop_requested_{false};             // "Stop" was pressed since the last start
};

}  // namespace orvandel
