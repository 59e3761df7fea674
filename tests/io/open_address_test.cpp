#include "app/io/open_address.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/support/thread_refusal.h"

namespace orvandel {
namespace {

// The pid of a child that has ended and is not reaped yet, or 0 after `timeout`.
pid_t EndedChild(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    siginfo_t info{};
    if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
      return info.si_pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  return 0;
}

// A program started while the system refuses the thread that would reap it still runs, and a
// later start reaps it, so it does not stay a zombie holding a process slot.
TEST(SpawnDetached, StartsAProgramWithoutAReapingThreadAndReapsItLater) {
  test_support::TempDir dir;
  const std::string mark = dir.File("ran");
  test_support::RefusableThreads refusing;
  refusing.RefuseAfter(0);
  ASSERT_TRUE(SpawnDetached({"touch", mark}, refusing));
  const pid_t ended = EndedChild(std::chrono::seconds(10));
  ASSERT_NE(ended, 0);
  EXPECT_TRUE(std::filesystem::exists(mark));
  ASSERT_TRUE(SpawnDetached({"true"}));
  errno = 0;
  EXPECT_EQ(::waitpid(ended, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace orvandel
