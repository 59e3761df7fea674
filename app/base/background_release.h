// Freeing a large object off the calling thread: emptying a list of millions of lines is a
// pointer swap for the window's thread, and the freeing runs on a thread of the process's pool
// (app/base/thread_pool.h), so the caller pays a hand-over rather than the making of a thread.
#pragma once

#include <memory>

#include "app/base/mutex.h"
#include "app/base/pooled_run.h"

namespace orvandel {

class BackgroundRelease {
 public:
  BackgroundRelease() = default;
  // Waits for a release under way.
  ~BackgroundRelease();
  BackgroundRelease(const BackgroundRelease&) = delete;
  BackgroundRelease& operator=(const BackgroundRelease&) = delete;

  // Any thread: destroys `object` on a pool thread (after the release before it has ended), or
  // here when the system refuses a thread.
  void Release(std::shared_ptr<void> object) EXCLUDES(mutex_);

 private:
  Mutex mutex_;  // innermost: nothing else is taken while it is held
  std::shared_ptr<PooledRun> run_ GUARDED_BY(mutex_);  // the release under way, or the last one
};

}  // namespace orvandel
