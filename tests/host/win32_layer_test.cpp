// Our layer of the Windows services: COM start-up per thread, message queues, threads,
// Automation strings and local memory.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(CoInitialize, FirstCallOnAThreadIsSOkThenSFalse) {
  std::thread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);  // balanced again: a fresh start
    CoUninitialize();
  }).join();
}

TEST(CoGetClassObject, NeedsCoInitializeFirst) {
  std::thread([] {
    void* object = nullptr;
    EXPECT_EQ(
        CoGetClassObject(IID_IUnknown, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object),
        CO_E_NOTINITIALIZED);
  }).join();
}

TEST(MessageQueue, PostingNeedsTheThreadsQueue) {
  std::atomic<DWORD> id{0};
  std::thread([&] { id = GetCurrentThreadId(); }).join();
  EXPECT_FALSE(PostThreadMessageA(id, WM_QUIT, 0, 0));  // never had a queue, and has ended
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST(MessageQueue, QuitMessageEndsTheLoopWithItsWParam) {
  std::atomic<DWORD> id{0};
  std::atomic<bool> ready{false};
  MSG received{};
  int messages = 0;
  std::thread receiver([&] {
    CoInitialize(nullptr);  // creates the queue
    id = GetCurrentThreadId();
    ready = true;
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0))
      ++messages;
    received = message;
    CoUninitialize();
  });
  while (!ready)
    std::this_thread::yield();
  EXPECT_TRUE(PostThreadMessageA(id, 0x0400, 1, 2));
  EXPECT_TRUE(PostThreadMessageA(id, WM_QUIT, 0x80004005u, 0));
  receiver.join();
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(received.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(static_cast<int32_t>(received.wParam), static_cast<int32_t>(0x80004005));
}

DWORD WINAPI ReportIdentifier(LPVOID parameter) {
  *static_cast<std::atomic<DWORD>*>(parameter) = GetCurrentThreadId();
  return 0;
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

TEST(AutomationStrings, KnowTheirLength) {
  const char16_t text[] = {u'a', 0, u'b'};
  BSTR copy = SysAllocStringLen(text, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(SysStringLen(copy), 3u);
  EXPECT_EQ(copy[3], 0);
  SysFreeString(copy);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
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
