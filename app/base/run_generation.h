// The runs of one kind of work (a scan, a discovery, a word search), so that the conversations
// and workers of an earlier run never take part in a newer one.
//
// Starting a run makes every earlier run outdated. Each conversation or worker carries the run it
// was started for. It may look without a lock whether its run is still current, to stop early;
// but before every claim or write it checks under its owner's lock, in the same step as the
// write. So once Start() has returned (under that lock), nothing of an older run changes
// anything the owner guards with it.
//
// The owner's lock is named at each call (REQUIRES), so the analysis checks that a start and a
// check-then-write happen under it.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/base/mutex.h"
#include "app/base/thread_annotations.h"

namespace orvandel {

class RunGeneration {
 public:
  // A run's number; runs started later have greater numbers. kNoRun is never current.
  using Run = uint64_t;
  static constexpr Run kNoRun = 0;

  RunGeneration() = default;
  RunGeneration(const RunGeneration&) = delete;
  RunGeneration& operator=(const RunGeneration&) = delete;

  // Makes a new run current and returns it.
  Run Start([[maybe_unused]] const Mutex& owner_lock) REQUIRES(owner_lock) {
    return current_.fetch_add(1) + 1;
  }
  // Outdates the current run without starting another: from now on no run handed out is
  // current (pruning renumbers the servers a stopped scan's conversations may still report on).
  void Outdate([[maybe_unused]] const Mutex& owner_lock) REQUIRES(owner_lock) {
    current_.fetch_add(1);
  }

  // Whether `run` is the current run, as one step with what the caller does next under the lock.
  bool IsCurrentLocked(Run run, [[maybe_unused]] const Mutex& owner_lock) const
      REQUIRES(owner_lock) {
    return run != kNoRun && current_.load() == run;
  }
  // Whether `run` was current a moment ago, without a lock: only for deciding to stop early. A
  // write decided on this alone may land in a newer run. Cheap enough for every line of a file.
  bool LooksCurrent(Run run) const {
    return run != kNoRun && current_.load(std::memory_order_relaxed) == run;
  }
  // Whether a run has ever been started or outdated, without a lock.
  bool AnyStarted() const { return current_.load() != kNoRun; }

 private:
  // The current run's number. Outdate raises it too, to a number no run carries. Written
  // only under the owner's lock; read without it by LooksCurrent.
  std::atomic<Run> current_{kNoRun};
};

}  // namespace orvandel
