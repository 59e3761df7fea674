// Freeing a large object off the calling thread: emptying a list of millions of lines is a
// pointer swap for the window's thread, and the freeing runs on a thread started for it.
#pragma once

#include <memory>
#include <thread>

#include "app/base/mutex.h"
#include "app/base/thread_starter.h"

namespace orvandel {

class BackgroundRelease {
 public:
  // Frees on threads `threads` makes, which outlives this object.
  explicit BackgroundRelease(ThreadStarter& threads = SystemThreads()) : threads_(threads) {}
  // Waits for a release under way.
  ~BackgroundRelease();
  BackgroundRelease(const BackgroundRelease&) = delete;
  BackgroundRelease& operator=(const BackgroundRelease&) = delete;

  // Any thread: destroys `object` on a thread of its own (after the release before it has
  // ended), or here when the system refuses a thread.
  void Release(std::shared_ptr<void> object) EXCLUDES(mutex_);

 private:
  ThreadStarter& threads_;                 // makes each release's thread
  Mutex mutex_;                            // innermost: nothing else is taken while it is held
  std::thread thread_ GUARDED_BY(mutex_);  // the release under way, or the last one, until joined
};

}  // namespace orvandel
