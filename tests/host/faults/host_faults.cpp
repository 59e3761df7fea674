// The fault points of host_faults.h. ORVANDEL_HOST_FAULT="POINT=VALUE" makes one point fail
// without calling the platform:
//   co_initialize_main=HEX    the main thread's CoInitialize (the first call) gives HEX
//   co_initialize_thread=HEX  the launcher thread's (the second call) gives HEX
//   create_thread=HEX         CreateThread gives null with last-error code HEX
// Every CoUninitialize says on standard output which thread left COM: "main thread left COM"
// or "launcher thread left COM", so a run shows what was undone and in which order.
#include "tests/host/faults/host_faults.h"

#include <atomic>
#include <cstdio>

#include "tests/host/faults/test_setting.h"

#undef CoInitialize
#undef CoUninitialize
#undef CreateThread

namespace {

constexpr const char* kSetting = "ORVANDEL_HOST_FAULT";

std::atomic<int> co_initialize_calls{0};
// The thread of the first CoInitialize: WinMain's first step.
std::atomic<DWORD> main_thread_id{0};

}  // namespace

HRESULT FaultPointCoInitialize(LPVOID reserved) {
  const bool main_thread = co_initialize_calls++ == 0;
  if (main_thread)
    main_thread_id = GetCurrentThreadId();
  const auto status = orvandel::test_support::TestSetting(
      kSetting, main_thread ? "co_initialize_main" : "co_initialize_thread", 16);
  if (status)
    return static_cast<HRESULT>(*status);
  return CoInitialize(reserved);
}

void FaultPointCoUninitialize() {
  std::printf("%s thread left COM\n", GetCurrentThreadId() == main_thread_id ? "main" : "launcher");
  CoUninitialize();
}

HANDLE FaultPointCreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size,
                              LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creation_flags,
                              LPDWORD thread_id) {
  if (const auto error = orvandel::test_support::TestSetting(kSetting, "create_thread", 16)) {
    SetLastError(static_cast<DWORD>(*error));
    return nullptr;
  }
  return CreateThread(attributes, stack_size, start, parameter, creation_flags, thread_id);
}
