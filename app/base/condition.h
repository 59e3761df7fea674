// A condition variable for the annotated Mutex: a wait lets the mutex go and holds it again
// before it returns, so the analysis sees the mutex held throughout.
#pragma once

#include <chrono>
#include <condition_variable>

#include "app/base/mutex.h"

namespace orvandel {

class Condition {
 public:
  Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // Waits for a notification (or a spurious wake-up: callers loop on their predicate).
  void Wait(Mutex& mutex) REQUIRES(mutex) {
    Held held{mutex};
    condition_.wait(held);
  }
  // As Wait; false once `deadline` has passed.
  bool WaitUntil(Mutex& mutex, std::chrono::steady_clock::time_point deadline) REQUIRES(mutex) {
    Held held{mutex};
    return condition_.wait_until(held, deadline) == std::cv_status::no_timeout;
  }
  void NotifyOne() { condition_.notify_one(); }
  void NotifyAll() { condition_.notify_all(); }

 private:
  // The mutex as the standard's waits take a lock: they let it go and take it back.
  struct Held {
    Mutex& mutex;  // held by the waiter on entry and on return
    void lock() NO_THREAD_SAFETY_ANALYSIS { mutex.Lock(); }
    void unlock() NO_THREAD_SAFETY_ANALYSIS { mutex.Unlock(); }
  };

  std::condition_variable_any condition_;  // waits on a Held
};

}  // namespace orvandel
