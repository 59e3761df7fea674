// A thread starter that has the system refuse the program's new threads on demand, as it does
// when a process has no thread left to give (prlimit's --nproc): Start throws std::system_error
// with EAGAIN, the error std::thread throws then. Handed to what the test builds (a window, an
// engine, a command) in place of the system's; the test's own threads (fake servers) are not
// affected.
#pragma once

#include <atomic>
#include <cerrno>
#include <functional>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/base/thread_starter.h"

namespace orvandel::test_support {

// The message a command shows for such a refusal.
inline const std::string kThreadRefused =
    "Could not start a new thread: " + std::generic_category().message(EAGAIN);

// Starts every thread until told to refuse. Any thread.
class RefusableThreads final : public ThreadStarter {
 public:
  RefusableThreads() = default;
  RefusableThreads(const RefusableThreads&) = delete;
  RefusableThreads& operator=(const RefusableThreads&) = delete;

  std::thread Start(std::function<void()> body) override {
    if (allowed_.fetch_sub(1) <= 0) {
      allowed_.fetch_add(1);  // stays at the refusal, however many are asked for
      throw std::system_error(EAGAIN, std::generic_category());
    }
    started_.fetch_add(1);
    return std::thread(std::move(body));
  }

  // From now on `allowed` more threads start and every later one is refused.
  void RefuseAfter(int allowed) { allowed_.store(allowed); }
  // Every thread starts again.
  void AllowAll() { allowed_.store(kAll); }
  // Threads started so far.
  int started() const { return started_.load(); }

 private:
  static constexpr int kAll = std::numeric_limits<int>::max() / 2;  // never used up

  std::atomic<int> allowed_{kAll};  // threads still to start
  std::atomic<int> started_{0};     // threads started
};

// While it lives, `allowed` more threads of `threads` start and every later one is refused.
class RefuseThreadsAfter {
 public:
  RefuseThreadsAfter(RefusableThreads& threads, int allowed) : threads_(threads) {
    threads_.RefuseAfter(allowed);
  }
  ~RefuseThreadsAfter() { threads_.AllowAll(); }
  RefuseThreadsAfter(const RefuseThreadsAfter&) = delete;
  RefuseThreadsAfter& operator=(const RefuseThreadsAfter&) = delete;

 private:
  RefusableThreads& threads_;  // given back every thread at the end
};

}  // namespace orvandel::test_support
