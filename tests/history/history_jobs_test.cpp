// The history's jobs off the calling thread: run one at a time in the order handed over, their
// end waits for every job, and a process that ends without destructors (as the window does)
// while a scan waits for the file loses only that scan.
#include "app/history/history_jobs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/history/history_store.h"
#include "tests/support/history_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_refusal.h"

namespace orvandel {
namespace {

using test_support::OneFailedServerScan;
using test_support::OpenHistoryOrFail;
using test_support::RefusableThreads;
using test_support::SqlConnection;
using test_support::SqlFirstRow;
using test_support::SqlNumber;
using test_support::TempDir;

TEST(HistoryJobs, RunInOrderOffTheCallerAndTheirEndWaitsForThem) {
  std::mutex mutex;
  std::vector<int> ran;
  std::atomic<bool> release{false};
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> off_the_caller{true};
  {
    HistoryJobs jobs;
    // The first job holds the others back until released: the caller never waits for it.
    ASSERT_TRUE(jobs.Post([&] {
      while (!release.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::lock_guard<std::mutex> lock(mutex);
      ran.push_back(0);
    }));
    for (int k = 1; k < 4; ++k) {
      ASSERT_TRUE(jobs.Post([&, k] {
        if (std::this_thread::get_id() == caller)
          off_the_caller.store(false);
        std::lock_guard<std::mutex> lock(mutex);
        ran.push_back(k);
      }));
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      EXPECT_TRUE(ran.empty());
    }
    release.store(true);
  }  // the jobs' end waits for all of them
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(off_the_caller.load());
  // After an idle spell a new job gets a thread again.
  HistoryJobs jobs;
  bool later = false;
  ASSERT_TRUE(jobs.Post([&] { later = true; }));
  jobs.WaitIdle();
  ASSERT_TRUE(jobs.Post([&] { later = !later; }));
  jobs.WaitIdle();
  EXPECT_FALSE(later);
}

// The jobs' thread comes from the starter they are handed: when it refuses, Post says so and the
// job never runs; once threads start again the next job runs.
TEST(HistoryJobs, ARefusedThreadRunsNothingAndIsSaid) {
  RefusableThreads threads;
  HistoryJobs jobs(threads);
  threads.RefuseAfter(0);
  bool ran = false;
  EXPECT_FALSE(jobs.Post([&] { ran = true; }));
  jobs.WaitIdle();
  EXPECT_FALSE(ran);
  threads.AllowAll();
  EXPECT_TRUE(jobs.Post([&] { ran = true; }));
  jobs.WaitIdle();
  EXPECT_TRUE(ran);
  EXPECT_EQ(threads.started(), 1);
}

// The window ends its process with std::_Exit: a scan still waiting for another writer's lock
// then is lost, and the file keeps everything else, whole.
TEST(HistoryJobs, AProcessEndingWhileAScanWaitsLosesOnlyThatScan) {
  TempDir dir;
  const std::string path = dir.File("history.sqlite");
  {
    auto store = OpenHistoryOrFail(path);
    ASSERT_NE(store, nullptr);
    HistoryError error;
    ASSERT_TRUE(store->RecordScan(OneFailedServerScan("earlier.example"), error)) << error.message;
  }
  // No connection is open across the fork (SQLite's locks do not survive one): the child waits
  // until the parent holds the lock, then hands its scan to the jobs and ends without
  // destructors while the scan waits for the lock.
  int go[2];
  int started[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(started), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char byte = 0;
    if (::read(go[0], &byte, 1) != 1)
      std::_Exit(1);
    static HistoryJobs jobs;
    jobs.Post([&] {
      HistoryError error;
      auto store = HistoryStore::Open(path, error);
      const char one = 1;
      (void)!::write(started[1], &one, 1);
      if (store)  // waits for the lock
        store->RecordScan(OneFailedServerScan("window.example", 3, "window"), error);
    });
    (void)!::read(started[0], &byte, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::_Exit(0);
  }
  SqlConnection holder(path);
  ASSERT_TRUE(
      holder.Run("BEGIN IMMEDIATE; INSERT INTO scans(started, connections, timeout_seconds, source)"
                 " VALUES(2, 1, 1, 'cli')"));
  const char one = 1;
  ASSERT_EQ(::write(go[1], &one, 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {go[0], go[1], started[0], started[1]})
    ::close(fd);
  ASSERT_TRUE(holder.Run("COMMIT"));
  holder.Close();
  EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM scans"), 2);
  EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM scans WHERE source = 'window'"), 0);
  EXPECT_EQ(SqlNumber(path, "SELECT count(*) FROM probes WHERE key = 'earlier.example'"), 1);
  EXPECT_EQ(SqlFirstRow(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace orvandel
