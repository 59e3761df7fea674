// Freeing a large object off the calling thread: emptying a list of millions of lines is a
// pointer swap for the window's thread, and the freeing runs on a short-lived thread of its own.
#pragma once

#include <memory>
#include <thread>

#include "app/base/mutex.h"

namespace orvandel {

class BackgroundRelease {
 public:
  BackgroundRelease() = default;
  // Waits for a release under way.
  ~BackgroundRelease();
  BackgroundRelease(const BackgroundRelease&) = delete;
  BackgroundRelease& operator=(const BackgroundRelease&) = delete;

  // Any thread: destroys `object` on a thread of its own (after the release before it has
  // ended), or here when the system refuses a thread.
  void Release(std::shared_ptr<void> object) EXCLUDES(mutex_);

 private:
  Mutex mutex_;                            // innermost: nothing else is taken while it is held
  std::thread thread_ GUARDED_BY(mutex_);  // the release under way, or the last one, ended
};

}  // namespace orvandel
