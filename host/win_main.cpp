/*
 * Gets a class factory through COM, has it create the launcher, and hands that to a second thread
 * while the main thread pumps messages. The quit message carries the launcher thread's status
 * back, and its sign decides the exit code. Each failure prints a message and undoes only the
 * steps already taken.
 */
#include "host/win_main.h"

#include <cstdint>
#include <cstdlib>  // __argc and __argv

#include "host/launcher_args.h"
#include "host/launcher_thread.h"
#include "host/print_message.h"
#include "host/resource_ids.h"

namespace {

int ExitCodeOf(HRESULT status) {
  // Positive statuses count as success: S_FALSE (1) gives 0, E_FAIL gives 1.
  return status < 0 ? 1 : 0;
}

// Starts the launcher thread and waits for its quit message; returns the status to exit with.
HRESULT RunLauncherThread(IClassLauncher* launcher) {
  LauncherArgs args;
  args.argument_count = __argc;
  args.argument_vector = __argv;
  args.launcher = launcher;
  // CoInitialize in WinMain has already created this thread's queue, so a message posted before
  // PumpMessages starts is kept.
  args.main_thread_id = GetCurrentThreadId();
  DWORD thread_id = 0;
  const HANDLE thread = CreateThread(nullptr, 0, LauncherThread, &args, 0, &thread_id);
  if (thread == nullptr) {
    const DWORD error = GetLastError();
    PrintMessage(IDS_VM_UNSUPPORTED);
    // For example, ERROR_NOT_ENOUGH_MEMORY (8) becomes 0x80070008, which is negative and exits
    // with 1.
    return error == 0 ? S_OK : static_cast<HRESULT>(error | 0x80070000);
  }
  // The quit message is the launcher thread's last use of args.
  const HRESULT status = PumpMessages();
  CloseHandle(thread);
  return status;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (CoInitialize(nullptr) < 0) {
    PrintMessage(IDS_VM_UNSUPPORTED);
    return 1;
  }
  IClassFactory* factory = nullptr;
  HRESULT result = CoGetClassObject(
      CLSID_VirtualMachine, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
      nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (result != S_OK) {
    PrintMessage(IDS_VM_NOT_FOUND);
    CoUninitialize();
    return ExitCodeOf(result);
  }
  IClassLauncher* launcher = nullptr;
  result =
      factory->CreateInstance(nullptr, IID_IClassLauncher, reinterpret_cast<void**>(&launcher));
  if (result != S_OK) {
    PrintMessage(IDS_VM_UNSUPPORTED);
    factory->Release();
    CoUninitialize();
    return ExitCodeOf(result);
  }
  const HRESULT status = RunLauncherThread(launcher);
  // Released in reverse order of creation, and before CoUninitialize ends COM on this thread.
  launcher->Release();
  factory->Release();
  CoUninitialize();
  return ExitCodeOf(status);
}

int PumpMessages() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // Keeps the low 32 bits and reads them as signed: 0x80004005 becomes -2147467259, so a failure
  // stays negative although wParam is unsigned.
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(message.wParam)));
}
