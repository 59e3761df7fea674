// Waiting in a test without an event loop for what other threads make true (event_loop.h's
// WaitUntil is the one for tests that run the toolkit's event loop).
#pragma once

#include <chrono>
#include <thread>

namespace orvandel::test_support {

// Polls `done` until it holds; false after a generous while (a hang, not a slow machine).
template <typename Predicate>
bool Eventually(Predicate done) {
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       std::chrono::steady_clock::now() < until;) {
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace orvandel::test_support
