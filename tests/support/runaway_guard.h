// Ends the test process with a message when the work it watches hangs or takes memory without
// bound, so that such a fault fails its test at once instead of stalling or exhausting the
// machine. A safety net only: what a test asserts about memory is a figure it reads itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/process_memory.h"

namespace orvandel::test_support {

class RunawayGuard {
 public:
  // Watches until destroyed: more than `max_resident` bytes resident, or a hang past `max_wait`,
  // ends the process naming `what`.
  explicit RunawayGuard(std::string what, uint64_t max_resident = 2048 * kMiB,
                        std::chrono::seconds max_wait = std::chrono::seconds(120))
      : what_(std::move(what)), max_resident_(max_resident), max_wait_(max_wait) {
    watcher_ = std::thread([this] { Watch(); });
  }
  ~RunawayGuard() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    watcher_.join();
  }
  RunawayGuard(const RunawayGuard&) = delete;
  RunawayGuard& operator=(const RunawayGuard&) = delete;

 private:
  void Watch() {
    const auto give_up = std::chrono::steady_clock::now() + max_wait_;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      if (ResidentBytes() > max_resident_)
        Fail("took more than " + std::to_string(max_resident_ / kMiB) + " MiB");
      if (std::chrono::steady_clock::now() > give_up)
        Fail("did not end");
      wake_.wait_for(lock, std::chrono::milliseconds(10));
    }
  }
  [[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "runaway: %s %s\n", what_.c_str(), why.c_str());
    std::fflush(stderr);
    std::abort();
  }

  const std::string what_;               // the work watched, for the message
  const uint64_t max_resident_;          // resident bytes beyond which the work ran away
  const std::chrono::seconds max_wait_;  // how long before the work counts as hung
  std::mutex mutex_;                     // guards done_
  std::condition_variable wake_;         // signals done_
  bool done_ = false;                    // the work has ended
  std::thread watcher_;                  // last: starts once the rest exists
};

}  // namespace orvandel::test_support
