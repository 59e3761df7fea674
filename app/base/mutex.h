// A mutex the thread-safety analysis knows, and the lock that holds it for a scope.
//
// Fields it guards are declared GUARDED_BY(mutex); functions that need it held, REQUIRES(mutex).
// The lock order between mutexes is written beside them with ACQUIRED_BEFORE / ACQUIRED_AFTER.
// Not recursive: a function that needs the lock while its caller holds it is a ...Locked helper
// that REQUIRES it.
#pragma once

#include <mutex>

#include "app/base/thread_annotations.h"

namespace orvandel {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() ACQUIRE() { mutex_.lock(); }
  void Unlock() RELEASE() { mutex_.unlock(); }

  // Tells the analysis the caller holds this mutex where it cannot see so (a callback run under
  // it). Checks nothing at run time.
  void AssertHeld() const ASSERT_CAPABILITY(this) {}

 private:
  std::mutex mutex_;  // the lock itself
};

// Holds `mutex` from construction to destruction.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() RELEASE() { mutex_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;  // the mutex held
};

}  // namespace orvandel
