// Our layer of the Windows services where it has its own limits: threads, an ended thread's
// queue, local memory and code pages. COM start-up, message queues and Automation strings are among
// the shared routine cases (tests/host/cases/routines.cpp), run against the system's services too.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

DWORD WINAPI ReportIdentifier(LPVOID parameter) {
  *static_cast<std::atomic<DWORD>*>(parameter) = GetCurrentThreadId();
  return 0;
}

// (The system gives ERROR_INVALID_THREAD_ID too, by its documentation; Wine gives
// ERROR_INVALID_PARAMETER, so this one is not among the shared cases.)
TEST(MessageQueue, PostingToAnEndedThreadFails) {
  std::atomic<DWORD> id{0};
  std::thread([&] { id = GetCurrentThreadId(); }).join();
  EXPECT_FALSE(PostThreadMessageA(id, WM_QUIT, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST(CreateThread, GivesTheNewThreadsIdentifier) {
  std::atomic<DWORD> seen{0};
  DWORD id = 0;
  const HANDLE thread = CreateThread(nullptr, 0, ReportIdentifier, &seen, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seen == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(seen.load(), id);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_FALSE(CloseHandle(thread));
}

TEST(CreateThread, UnsupportedFlagsFailWithALastError) {
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, ReportIdentifier, nullptr, 4, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(LocalAlloc, ZeroInitialisedMemory) {
  auto* memory = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, 64));
  ASSERT_NE(memory, nullptr);
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(memory[i], 0);
  EXPECT_EQ(LocalFree(memory), nullptr);
}

TEST(CodePage, MeasuresConvertsAndRefusesSmallBuffers) {
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "ab", -1, nullptr, 0), 3);
  WCHAR small[2];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, small, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", 0, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(1252 + 1, 0, "ab", -1, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xC3", 1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20AC", 1, nullptr, 0, nullptr, nullptr), 3);
}

}  // namespace
