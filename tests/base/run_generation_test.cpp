#include "app/base/run_generation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvandel {
namespace {

using RunNumber = RunGeneration::Run;

TEST(RunGeneration, OnlyTheNewestRunIsCurrent) {
  Mutex mutex;
  RunGeneration runs;
  MutexLock lock(mutex);
  EXPECT_FALSE(runs.AnyStarted());
  EXPECT_FALSE(runs.IsCurrentLocked(RunGeneration::kNoRun, mutex));
  const RunNumber first = runs.Start(mutex);
  EXPECT_TRUE(runs.AnyStarted());
  EXPECT_TRUE(runs.IsCurrentLocked(first, mutex));
  const RunNumber second = runs.Start(mutex);
  EXPECT_GT(second, first);
  EXPECT_FALSE(runs.IsCurrentLocked(first, mutex));
  EXPECT_FALSE(runs.LooksCurrent(first));
  EXPECT_TRUE(runs.IsCurrentLocked(second, mutex));
  EXPECT_TRUE(runs.LooksCurrent(second));
}

// Pruning outdates a stopped scan without starting one: no run handed out is current, and the
// next run is newer than all of them.
TEST(RunGeneration, OutdateLeavesNoRunCurrent) {
  Mutex mutex;
  RunGeneration runs;
  MutexLock lock(mutex);
  const RunNumber first = runs.Start(mutex);
  runs.Outdate(mutex);
  EXPECT_FALSE(runs.IsCurrentLocked(first, mutex));
  EXPECT_FALSE(runs.LooksCurrent(first));
  EXPECT_TRUE(runs.AnyStarted());
  const RunNumber next = runs.Start(mutex);
  EXPECT_GT(next, first + 1);
  EXPECT_TRUE(runs.IsCurrentLocked(next, mutex));
}

// The protocol the scan, the discovery and the word search follow: a worker checks its run and
// writes in one step under the owner's lock; a start empties the shared list under that lock.
// After each start, the list holds writes of the new run only, however many workers of older
// runs are still writing.
TEST(RunGeneration, WorkersOfOlderRunsNeverWriteIntoANewerOne) {
  Mutex mutex;
  RunGeneration runs;
  std::vector<RunNumber> written;  // under mutex
  std::atomic<bool> done{false};
  std::vector<std::thread> workers;
  std::atomic<RunNumber> latest{RunGeneration::kNoRun};
  {
    MutexLock lock(mutex);
    latest = runs.Start(mutex);
  }
  for (int k = 0; k < 4; ++k) {
    workers.emplace_back([&] {
      while (!done.load()) {
        const RunNumber mine = latest.load();  // the run this worker was started for
        for (int step = 0; step < 50 && runs.LooksCurrent(mine); ++step) {
          MutexLock lock(mutex);
          if (runs.IsCurrentLocked(mine, mutex))
            written.push_back(mine);
        }
      }
    });
  }
  for (int start = 0; start < 200; ++start) {
    RunNumber now;
    {
      MutexLock lock(mutex);
      now = runs.Start(mutex);
      written.clear();
      latest = now;
    }
    std::this_thread::yield();
    MutexLock lock(mutex);
    for (RunNumber run : written)
      ASSERT_EQ(run, now);
  }
  done = true;
  for (auto& worker : workers)
    worker.join();
}

}  // namespace
}  // namespace orvandel
