#include "app/base/thread_release.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/base/thread_pool.h"

namespace orvandel {
namespace {

// What the hook saw: on which thread it last ran, and how often.
std::atomic<int> hook_runs{0};
std::atomic<std::thread::id> hook_thread{};
std::atomic<bool> body_running{false};
std::atomic<bool> ran_during_body{false};

void RecordingHook() {
  hook_thread.store(std::this_thread::get_id());
  ran_during_body.store(ran_during_body.load() || body_running.load());
  hook_runs.fetch_add(1);
}

// A library's per-thread state is dropped on the thread that ran the body, after the body and
// before its starter is told it has finished, every time the thread is reused; a hook added
// twice runs once.
TEST(ThreadRelease, APoolThreadRunsTheHooksAfterEachBodyBeforeItCountsAsFinished) {
  AddThreadReleaseHook(&RecordingHook);
  AddThreadReleaseHook(&RecordingHook);
  ThreadPool pool;
  for (int body = 1; body <= 3; ++body) {
    // The thread parks again just after its run counts as finished.
    while (body > 1 && pool.ParkedCount() == 0)
      std::this_thread::yield();
    const int runs_before = hook_runs.load();
    std::thread::id body_thread;
    const auto run = pool.Start([&body_thread] {
      body_running.store(true);
      body_thread = std::this_thread::get_id();
      body_running.store(false);
    });
    run->Wait();
    EXPECT_EQ(hook_runs.load(), runs_before + 1) << "body " << body;
    EXPECT_EQ(hook_thread.load(), body_thread) << "body " << body;
  }
  EXPECT_FALSE(ran_during_body.load());
  EXPECT_EQ(pool.ThreadCount(), 1);  // the same thread each time
}

}  // namespace
}  // namespace orvandel
