// The tests' readers of /proc/self/status: a reader that found nothing would make every bound on
// threads or memory pass without measuring anything.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/proc_status.h"
#include "tests/support/process_memory.h"
#include "tests/support/program_threads.h"

namespace orvandel::test_support {
namespace {

TEST(ProcessFigures, TheThreadCountFollowsThreadsStartedAndJoined) {
  const int before = ThreadsOfThisProcess();
  ASSERT_GE(before, 1);
  std::latch release(1);
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i)
    threads.emplace_back([&] { release.wait(); });
  EXPECT_EQ(KernelThreadCount(), before + 3);
  release.count_down();
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(KernelThreadCount(), before);
}

TEST(ProcessFigures, ResidentMemoryRisesWithTouchedPages) {
  constexpr size_t kTouched = 64 << 20;
  const uint64_t before = ResidentBytes();
  ASSERT_GT(before, 0u);
  auto block = std::make_unique<char[]>(kTouched);
  std::memset(block.get(), 1, kTouched);
  EXPECT_GE(ResidentBytes(), before + kTouched * 3 / 4);
  EXPECT_GE(PeakResidentBytes(), ResidentBytes() - 1024 * 1024);
  volatile char kept = block[kTouched - 1];  // the pages stay in use until measured
  (void)kept;
}

// A field is its whole name followed by a colon, and holds a number, or it is nothing.
TEST(ProcessFigures, AFieldThatIsMissingOrHoldsNoNumberIsNothing) {
  for (const char* field : {"NoSuchField", "Name", "Thread", "", "Threads:"})
    EXPECT_FALSE(ProcStatusNumber(field).has_value()) << field;
  EXPECT_TRUE(ProcStatusNumber("Threads").has_value());
  EXPECT_EQ(StatusFieldBytes("NoSuchField"), 0u);
}

}  // namespace
}  // namespace orvandel::test_support
