#include "app/base/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/base/thread_name.h"
#include "app/base/worker.h"
#include "tests/support/eventually.h"
#include "tests/support/program_threads.h"
#include "tests/support/thread_refusal.h"

namespace orvandel {
namespace {

using testing::Eventually;
using testing::KernelThreadCount;
using testing::ProgramThreadCount;
using testing::RefuseThreadsAfter;
using testing::ThreadsOfThisProcess;

// Threads of this process that bear the parked name.
int ParkedNamedThreads() {
  int named = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    named += testing::ThreadName(task.path() / "comm") == kParkedThreadName;
  return named;
}

// Holds bodies until opened.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Runs one body on `pool` and waits until its thread is parked again.
void RunOnceAndPark(ThreadPool& pool) {
  const int parked = pool.ParkedCount();
  pool.Start([] {})->Wait();
  ASSERT_TRUE(Eventually([&] { return pool.ParkedCount() == parked + 1; }));
}

TEST(ThreadPool, HandsEachBodyToTheParkedThreadAndSeesItsWritesAfterWait) {
  ThreadPool pool;
  RunOnceAndPark(pool);
  // Plain (not atomic) data: the hand-over and the wait must order it, as a thread start and a
  // join do.
  int handed = 0;
  int written = 0;
  std::thread::id ran_on[2];
  for (int round = 0; round < 2; ++round) {
    handed = round + 10;
    pool.Start([&, round] {
          written = handed;
          ran_on[round] = std::this_thread::get_id();
        })
        ->Wait();
    EXPECT_EQ(written, round + 10);
    ASSERT_TRUE(Eventually([&] { return pool.ParkedCount() == 1; }));
  }
  EXPECT_EQ(ran_on[0], ran_on[1]);
  EXPECT_NE(ran_on[0], std::this_thread::get_id());
  EXPECT_EQ(pool.ThreadCount(), 1);
}

TEST(ThreadPool, GrowsWhenEveryThreadIsBusyAndReusesThemAfterwards) {
  ThreadPool pool;
  for (int round = 0; round < 2; ++round) {
    Gate gate;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::vector<std::shared_ptr<PooledRun>> runs;
    for (int k = 0; k < 3; ++k) {
      runs.push_back(pool.Start([&] {
        {
          std::lock_guard<std::mutex> lock(mutex);
          threads.insert(std::this_thread::get_id());
        }
        gate.Pass();
      }));
    }
    EXPECT_EQ(pool.ThreadCount(), 3) << "round " << round;
    gate.Open();
    for (const auto& run : runs)
      run->Wait();
    EXPECT_EQ(threads.size(), 3u);
    ASSERT_TRUE(Eventually([&] { return pool.ParkedCount() == 3; }));
  }
  EXPECT_EQ(pool.ThreadCount(), 3);
}

// The window's tests tell that a worker has ended by the threads named as the program: a
// parked thread must not count, a handed-over one must count from the moment Start returns,
// and it must stop counting by the time the run is finished.
TEST(ThreadPool, AThreadBearsTheStartersNameExactlyWhileItRunsABody) {
  const std::string starter = CurrentThreadName();
  const int program = ProgramThreadCount();
  for (const bool parked_first : {false, true}) {
    ThreadPool pool;
    if (parked_first)
      RunOnceAndPark(pool);
    ASSERT_EQ(ProgramThreadCount(), program);
    Gate gate;
    std::string name_in_body;
    const auto run = pool.Start([&] {
      name_in_body = CurrentThreadName();
      gate.Pass();
    });
    EXPECT_EQ(ProgramThreadCount(), program + 1) << "parked first: " << parked_first;
    gate.Open();
    run->Wait();
    EXPECT_EQ(name_in_body, starter);
    EXPECT_EQ(ProgramThreadCount(), program) << "parked first: " << parked_first;
    ASSERT_TRUE(Eventually([&] { return pool.ParkedCount() == 1; }));
    EXPECT_GE(ParkedNamedThreads(), 1);
  }
}

// A test that has the system refuse the n-th thread counts on every start going through its
// maker: with one installed, a parked thread is passed over.
TEST(ThreadPool, WithATestsMakerInstalledEveryStartMakesItsThreadThroughIt) {
  ThreadPool pool;
  RunOnceAndPark(pool);
  std::atomic<bool> refused_body_ran{false};
  {
    const RefuseThreadsAfter refusal(1);
    pool.Start([] {})->Wait();
    EXPECT_EQ(pool.ThreadCount(), 2);
    try {
      pool.Start([&] { refused_body_ran = true; });
      ADD_FAILURE() << "the refused start returned";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), std::errc::resource_unavailable_try_again);
    }
    EXPECT_EQ(pool.ThreadCount(), 2);
  }
  EXPECT_FALSE(refused_body_ran);
  // Without it, the pool's own threads serve again.
  ASSERT_TRUE(Eventually([&] { return pool.ParkedCount() == 2; }));
  pool.Start([] {})->Wait();
  EXPECT_EQ(pool.ThreadCount(), 2);
}

// A maker that returns only a while after its thread has started, having put the system's maker
// back first: meanwhile the new thread runs its body and parks before the pool holds its handle.
class SlowToReturnMaker {
 public:
  SlowToReturnMaker() { previous_ = ReplaceThreadMaker(&Make); }
  ~SlowToReturnMaker() { ReplaceThreadMaker(previous_); }
  SlowToReturnMaker(const SlowToReturnMaker&) = delete;
  SlowToReturnMaker& operator=(const SlowToReturnMaker&) = delete;

  static inline ThreadMaker previous_ = nullptr;  // the system's, put back by Make
  static inline Gate* returns_ = nullptr;         // opened when Make may return

 private:
  static std::thread Make(std::function<void()> body) {
    std::thread thread(std::move(body));
    ReplaceThreadMaker(previous_);
    returns_->Pass();
    return thread;
  }
};

TEST(ThreadPool, AThreadParkedBeforeItsMakerReturnedCanBeHandedABody) {
  ThreadPool pool;
  Gate maker_returns;
  SlowToReturnMaker::returns_ = &maker_returns;
  std::shared_ptr<PooledRun> first;
  std::thread starter([&] {
    const SlowToReturnMaker maker;
    first = pool.Start([] {});
  });
  ASSERT_TRUE(Eventually([&] { return pool.ParkedCount() == 1; }));
  // The maker has not returned: the parked thread's handle is not the pool's yet.
  std::thread::id ran_on;
  const int program = ProgramThreadCount();
  Gate gate;
  const auto second = pool.Start([&] {
    ran_on = std::this_thread::get_id();
    gate.Pass();
  });
  EXPECT_EQ(ProgramThreadCount(), program + 1);
  gate.Open();
  second->Wait();
  maker_returns.Open();
  starter.join();
  first->Wait();
  EXPECT_NE(ran_on, std::thread::id());
  EXPECT_EQ(pool.ThreadCount(), 1);
}

TEST(ThreadPool, IdleThreadsEndAfterTheIdleTimeDownToWhatIsReserved) {
  const int threads_before = ThreadsOfThisProcess();
  ThreadPool pool(std::chrono::milliseconds(5));
  pool.Reserve(2);
  ASSERT_TRUE(Eventually([&] { return pool.ParkedCount() == 2; }));
  Gate gate;
  std::vector<std::shared_ptr<PooledRun>> runs;
  for (int k = 0; k < 4; ++k)
    runs.push_back(pool.Start([&] { gate.Pass(); }));
  EXPECT_EQ(pool.ThreadCount(), 4);
  gate.Open();
  for (const auto& run : runs)
    run->Wait();
  ASSERT_TRUE(Eventually([&] { return pool.ThreadCount() == 2; }));
  // Many idle times later the reserved two are still there, parked.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(pool.ThreadCount(), 2);
  EXPECT_EQ(pool.ParkedCount(), 2);
  pool.Reserve(0);
  ASSERT_TRUE(Eventually([&] { return pool.ThreadCount() == 0; }));
  EXPECT_TRUE(Eventually([&] { return KernelThreadCount() == threads_before; }));
}

// Warming makes threads ahead of need: off the caller, named as parked threads, and without
// using up what a test's maker allows the program's starts.
TEST(ThreadPool, ReserveMakesParkedThreadsOffTheCallerWithoutATestsMaker) {
  ThreadPool pool;
  const int program = ProgramThreadCount();
  const RefuseThreadsAfter refusal(1);
  pool.Reserve(5);
  EXPECT_EQ(ProgramThreadCount(), program);
  ASSERT_TRUE(Eventually([&] { return pool.ParkedCount() == 5; }));
  EXPECT_EQ(pool.ThreadCount(), 5);
  EXPECT_EQ(ProgramThreadCount(), program);
  pool.Start([] {})->Wait();  // the one thread the maker allows is still there
  EXPECT_THROW(pool.Start([] {}), std::system_error);
  // Raising the reservation makes more; lowering it makes none.
  pool.Reserve(8);
  EXPECT_TRUE(Eventually([&] { return pool.ParkedCount() == 8; }));
  pool.Reserve(3);
  EXPECT_EQ(pool.ThreadCount(), 8);
}

TEST(ThreadPool, EndingThePoolEndsItsParkedThreadsAndLetsARunningBodyFinish) {
  const int threads_before = ThreadsOfThisProcess();
  Gate gate;
  std::atomic<bool> body_returned{false};
  std::shared_ptr<PooledRun> run;
  {
    ThreadPool pool;
    pool.Reserve(3);
    ASSERT_TRUE(Eventually([&] { return pool.ParkedCount() == 3; }));
    run = pool.Start([&] {
      gate.Pass();
      body_returned = true;
    });
  }  // does not wait for the body
  EXPECT_FALSE(run->Finished());
  EXPECT_TRUE(Eventually([&] { return KernelThreadCount() == threads_before + 1; }));
  gate.Open();
  run->Wait();
  EXPECT_TRUE(body_returned);
  EXPECT_TRUE(Eventually([&] { return KernelThreadCount() == threads_before; }));
}

// Sets a flag when destroyed: a body's capture.
struct NoteDestroyed {
  explicit NoteDestroyed(std::atomic<bool>& flag) : flag(flag) {}
  ~NoteDestroyed() { flag = true; }
  std::atomic<bool>& flag;
};

TEST(WorkerThread, JoinWaitsForTheBodyAndItsCapturesNotForTheThread) {
  Gate gate;
  std::atomic<bool> returned{false};
  std::atomic<bool> captures_gone{false};
  WorkerThread thread;
  EXPECT_FALSE(thread.finished());
  {
    auto capture = std::make_shared<NoteDestroyed>(captures_gone);
    thread.Start([&, capture] {
      gate.Pass();
      returned = true;
    });
  }
  EXPECT_FALSE(thread.finished());
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Open();
  });
  thread.Join();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(captures_gone);
  EXPECT_TRUE(thread.finished());
  opener.join();
}

TEST(WorkerThread, AStartTheSystemRefusesThrowsAndRunsNothing) {
  std::atomic<bool> ran{false};
  WorkerThread thread;
  {
    const RefuseThreadsAfter refusal(0);
    try {
      thread.Start([&] { ran = true; });
      ADD_FAILURE() << "the refused start returned";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), std::errc::resource_unavailable_try_again);
    }
  }
  thread.Join();  // nothing to wait for
  EXPECT_FALSE(thread.finished());
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace orvandel
