// One body handed to a ThreadPool: what its starter waits on and looks at. Shared by the starter
// and the pool thread that runs it, so either may let go first.
#pragma once

#include <atomic>
#include <functional>

#include "app/base/condition.h"
#include "app/base/mutex.h"

namespace orvandel {

class PooledRun {
 public:
  explicit PooledRun(std::function<void()> body) : body_(std::move(body)) {}
  PooledRun(const PooledRun&) = delete;
  PooledRun& operator=(const PooledRun&) = delete;

  // Whether the body has returned and its captures are destroyed. Any thread.
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // Blocks until Finished. REQUIRES: not on the body's own thread.
  void Wait() EXCLUDES(mutex_);

  // On the pool thread, once: runs the body, destroys it, drops what libraries keep for the
  // thread (app/base/thread_release.h), names the thread as a parked one
  // (so that it no longer counts as the program's), then marks the run finished.
  void Run() EXCLUDES(mutex_);

 private:
  std::function<void()> body_;                // run once, then emptied on the pool thread
  Mutex mutex_;                               // guards returned_; a leaf
  Condition returned_condition_;              // signalled when returned_ is set
  bool returned_ GUARDED_BY(mutex_) = false;  // the body has returned and been destroyed
  std::atomic<bool> finished_{false};         // returned_, readable without the lock
};

}  // namespace orvandel
