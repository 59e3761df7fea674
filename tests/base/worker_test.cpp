// Worker threads and the releases off the calling thread, each on a thread of its own made
// through the starter it is handed: what a refused start leaves, when a body's captures are gone,
// which threads a test counts as the program's, and when a set lets go of its workers.
#include "app/base/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "app/base/background_release.h"
#include "tests/support/eventually.h"
#include "tests/support/program_threads.h"
#include "tests/support/thread_refusal.h"

namespace orvandel {
namespace {

using test_support::Eventually;
using test_support::ProgramThreadCount;
using test_support::RefusableThreads;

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

// Notes where it is destroyed: a body's capture, or an object released.
struct NoteDestroyed {
  NoteDestroyed(std::atomic<bool>& flag, std::atomic<std::thread::id>& where)
      : flag(flag), where(where) {}
  ~NoteDestroyed() {
    where = std::this_thread::get_id();
    flag = true;
  }
  std::atomic<bool>& flag;
  std::atomic<std::thread::id>& where;
};

TEST(WorkerThread, JoinWaitsForTheBodyAndItsCapturesOnAThreadOfItsStarter) {
  RefusableThreads threads;
  Gate gate;
  std::atomic<bool> returned{false};
  std::atomic<bool> captures_gone{false};
  std::atomic<std::thread::id> destroyed_on{};
  WorkerThread thread;
  EXPECT_FALSE(thread.finished());
  {
    auto capture = std::make_shared<NoteDestroyed>(captures_gone, destroyed_on);
    thread.Start(threads, [&, capture] {
      gate.Pass();
      returned = true;
    });
  }
  EXPECT_EQ(threads.started(), 1);
  EXPECT_FALSE(thread.finished());
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Open();
  });
  thread.Join();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(captures_gone);
  EXPECT_NE(destroyed_on.load(), std::this_thread::get_id());  // the body's thread let them go
  EXPECT_TRUE(thread.finished());
  opener.join();
}

TEST(WorkerThread, AStartTheSystemRefusesThrowsAndRunsNothing) {
  RefusableThreads threads;
  threads.RefuseAfter(0);
  std::atomic<bool> ran{false};
  WorkerThread thread;
  try {
    thread.Start(threads, [&] { ran = true; });
    ADD_FAILURE() << "the refused start returned";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::resource_unavailable_try_again);
  }
  thread.Join();  // nothing to wait for
  EXPECT_FALSE(thread.finished());
  EXPECT_FALSE(ran);
  EXPECT_EQ(threads.started(), 0);
}

// The window's tests tell that a worker has ended by the threads named as the program: a
// worker's thread counts from the moment Start returns, and stops counting once its body has
// returned.
TEST(WorkerThread, ItsThreadCountsAsTheProgramsExactlyWhileItsBodyRuns) {
  const int program = ProgramThreadCount();
  Gate gate;
  WorkerThread thread;
  thread.Start(SystemThreads(), [&] { gate.Pass(); });
  EXPECT_EQ(ProgramThreadCount(), program + 1);
  gate.Open();
  EXPECT_TRUE(Eventually([&] { return thread.finished(); }));
  EXPECT_TRUE(Eventually([&] { return ProgramThreadCount() == program; }));
  thread.Join();
  EXPECT_EQ(ProgramThreadCount(), program);
}

// A worker that runs until asked to quit, and counts its body's end.
class QuittingWorker : public Worker {
 public:
  QuittingWorker(ThreadStarter& threads, std::atomic<int>& ended) {
    thread_.Start(threads, [this, &ended] {
      while (!quit_.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ended.fetch_add(1);
    });
  }
  void RequestQuit() override { quit_.store(true); }
  bool Finished() const override { return thread_.finished(); }

 private:
  std::atomic<bool> quit_{false};
  WorkerThread thread_;  // last: joins first
};

TEST(WorkerSet, ItsWorkersStartThroughItsStarterAndQuitAllEndsEveryOne) {
  RefusableThreads threads;
  std::atomic<int> ended{0};
  WorkerSet workers(threads);
  for (int k = 0; k < 3; ++k)
    workers.Add(std::make_shared<QuittingWorker>(workers.threads(), ended));
  EXPECT_EQ(threads.started(), 3);
  EXPECT_EQ(ended.load(), 0);
  workers.QuitAll();  // the set held the only references: each is joined
  EXPECT_EQ(ended.load(), 3);
}

// A worker whose body returns at once, and notes where it is destroyed.
class FinishingWorker : public Worker {
 public:
  FinishingWorker(ThreadStarter& threads, std::atomic<bool>& destroyed,
                  std::atomic<std::thread::id>& where)
      : note_(destroyed, where) {
    thread_.Start(threads, [] {});
  }
  void RequestQuit() override {}
  bool Finished() const override { return thread_.finished(); }

 private:
  NoteDestroyed note_;
  WorkerThread thread_;  // last: joins first
};

// A set lets go of a worker once it has finished, whoever else still shares it: the next Add
// destroys one nobody shares, and one still shared ends with its last share, not with the set.
TEST(WorkerSet, TheNextAddLetsGoOfEveryFinishedWorkerSharedOrNot) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared elsewhere" : "held by the set only");
    RefusableThreads threads;
    std::atomic<int> ended{0};
    std::atomic<bool> destroyed{false};
    std::atomic<std::thread::id> destroyed_on{};
    WorkerSet workers(threads);
    auto finishing = std::make_shared<FinishingWorker>(threads, destroyed, destroyed_on);
    std::shared_ptr<Worker> elsewhere;
    if (shared)
      elsewhere = finishing;
    ASSERT_TRUE(Eventually([&] { return finishing->Finished(); }));
    workers.Add(std::move(finishing));
    workers.Add(std::make_shared<QuittingWorker>(threads, ended));
    EXPECT_EQ(destroyed.load(), !shared);
    elsewhere.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(destroyed_on.load(), std::this_thread::get_id());
    EXPECT_EQ(ended.load(), 0);  // the running one is kept until QuitAll
    workers.QuitAll();
    EXPECT_EQ(ended.load(), 1);
  }
}

TEST(BackgroundRelease, FreesOnAThreadOfItsOwnOrHereWhenTheSystemRefusesOne) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "given a thread");
    RefusableThreads threads;
    if (refused)
      threads.RefuseAfter(0);
    std::atomic<bool> freed{false};
    std::atomic<std::thread::id> freed_on{};
    {
      BackgroundRelease release(threads);
      release.Release(std::make_shared<NoteDestroyed>(freed, freed_on));
      if (refused) {
        EXPECT_TRUE(freed);
      }
    }  // waits for the release under way
    EXPECT_TRUE(freed);
    EXPECT_EQ(freed_on.load() == std::this_thread::get_id(), refused);
    EXPECT_EQ(threads.started(), refused ? 0 : 1);
  }
}

// Each release waits for the one before, so no more than one such thread runs at once.
TEST(BackgroundRelease, ReleasesOneAfterTheOther) {
  RefusableThreads threads;
  BackgroundRelease release(threads);
  std::atomic<int> freed{0};
  struct Counted {
    explicit Counted(std::atomic<int>& count) : count(count) {}
    ~Counted() { count.fetch_add(1); }
    std::atomic<int>& count;
  };
  for (int k = 1; k <= 3; ++k) {
    release.Release(std::make_shared<Counted>(freed));
    EXPECT_GE(freed.load(), k - 1);
  }
  EXPECT_EQ(threads.started(), 3);
}

}  // namespace
}  // namespace orvandel
