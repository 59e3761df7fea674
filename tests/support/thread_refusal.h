// Has the system refuse the program's new threads, as it does when a process has no thread left
// to give (prlimit's --nproc): StartThread throws std::system_error with EAGAIN, the error
// std::thread throws then. The test's own threads (fake servers) are not affected.
#pragma once

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/base/thread_start.h"

namespace orvandel::testing {

// The message a command shows for such a refusal.
inline const std::string kThreadRefused =
    "Could not start a new thread: " + std::generic_category().message(EAGAIN);

// While it lives, `allowed` more threads start and every later one is refused.
class RefuseThreadsAfter {
 public:
  explicit RefuseThreadsAfter(int allowed) {
    allowed_.store(allowed);
    previous_ = ReplaceThreadMaker(&Make);
  }
  ~RefuseThreadsAfter() { ReplaceThreadMaker(previous_); }
  RefuseThreadsAfter(const RefuseThreadsAfter&) = delete;
  RefuseThreadsAfter& operator=(const RefuseThreadsAfter&) = delete;

 private:
  static std::thread Make(std::function<void()> body) {
    if (allowed_.fetch_sub(1) <= 0)
      throw std::system_error(EAGAIN, std::generic_category());
    return std::thread(std::move(body));
  }

  static inline std::atomic<int> allowed_{0};  // threads still to start
  ThreadMaker previous_;                       // put back at the end
};

}  // namespace orvandel::testing
