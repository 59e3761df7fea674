// Work on the history file off the calling thread: one job at a time, in the order handed over,
// on a thread of its own that runs while there is work and ends once there is none. The window
// hands its scans over here, so that its GUI thread never waits for SQLite: a write may wait the
// whole busy time-out while another program holds the file.
//
// The window ends its process without destructors (std::_Exit), so a job still running then is
// lost as a kill would lose it: its one transaction is not committed and the file keeps every
// earlier scan (WAL). A process that ends by returning from main runs every job handed over.
#pragma once

#include <deque>
#include <functional>
#include <thread>

#include "app/base/condition.h"
#include "app/base/mutex.h"
#include "app/base/thread_annotations.h"
#include "app/base/thread_starter.h"

namespace orvandel {

class HistoryJobs {
 public:
  // REQUIRES: `threads` outlives the jobs; it makes each thread that runs them.
  explicit HistoryJobs(ThreadStarter& threads = SystemThreads()) : threads_(threads) {}
  // Runs every job handed over, then joins its thread.
  ~HistoryJobs();
  HistoryJobs(const HistoryJobs&) = delete;
  HistoryJobs& operator=(const HistoryJobs&) = delete;

  // The process's jobs, which the window's scans use.
  static HistoryJobs& Shared();

  // Any thread but a job's: runs `job` after those handed over before it. Returns at once (it
  // may join the thread of earlier jobs, which has run them all); false when the system refused
  // a thread, and `job` is not run.
  bool Post(std::function<void()> job) EXCLUDES(mutex_);
  // Any thread but a job's: waits until every job handed over has run.
  void WaitIdle() EXCLUDES(mutex_);

 private:
  // The thread's body: runs jobs until none is left.
  void Drain() EXCLUDES(mutex_);

  ThreadStarter& threads_;  // makes the thread that runs the jobs
  Mutex mutex_;             // a leaf: nothing else is taken while it is held
  Condition idle_;          // signalled when draining_ goes false
  std::deque<std::function<void()>> jobs_ GUARDED_BY(mutex_);  // handed over, not started
  bool draining_ GUARDED_BY(mutex_) = false;                   // the thread runs Drain
  std::thread thread_ GUARDED_BY(mutex_);  // the newest Drain's; joinable until joined
};

}  // namespace orvandel
