#include "host/launcher_thread.h"

#include <cstdio>
#include <new>

#include "host/ansi_text.h"
#include "host/launcher_args.h"
#include "host/print_message.h"
#include "host/rc_data.h"
#include "host/resource_ids.h"
#include "host/utf8_text.h"

namespace {

constexpr DWORD kMainClassCapacity = 1024;

// Reads and decodes the main class name into the request; false (message printed) when the
// resource is missing, too large or not loadable.
bool LoadMainClass(LaunchRequest* request) {
  // One byte more than the capacity, zero-filled: a name without its zero byte ends at the
  // resource's last byte, and the decoder never reads past the buffer.
  char buffer[kMainClassCapacity + 1] = {};
  DWORD size = kMainClassCapacity;
  if (!LoadRcData(IDR_MAIN_CLASS, buffer, &size)) {
    PrintMessage(IDS_NO_MAIN_CLASS);
    return false;
  }
  request->main_class = Utf8ToWide(buffer);
  return true;
}

// Converts the arguments after the program name into the request. The request's count names
// only the entries that were converted, so the launch and the clean-up see exactly those.
void ConvertArguments(int argument_count, char** argument_vector, LaunchRequest* request) {
  if (argument_count - 1 <= 0)
    return;
  const DWORD wanted = static_cast<DWORD>(argument_count - 1);
  request->argument_count = wanted;
  request->arguments = static_cast<LPWSTR*>(::operator new(wanted * sizeof(LPWSTR), std::nothrow));
  if (request->arguments == nullptr) {
    PrintMessage(IDS_VM_UNSUPPORTED);
    request->argument_count = 0;  // Never a count without an array.
    return;
  }
  DWORD converted = 0;
  while (converted < wanted) {
    LPWSTR text = nullptr;
    if (AnsiToWide(argument_vector[converted + 1], &text) != S_OK)
      break;
    request->arguments[converted++] = text;
  }
  request->argument_count = converted;
}

void FreeArguments(LaunchRequest* request) {
  if (request->arguments == nullptr)
    return;
  for (DWORD i = request->argument_count; i > 0; --i)
    ::operator delete(request->arguments[i - 1]);
  ::operator delete(request->arguments);
  request->arguments = nullptr;
  request->argument_count = 0;
}

// Prints the error object's text and a line end, when it has one.
void PrintErrorText(ILaunchError* error) {
  BSTR text = nullptr;
  if (error->GetErrorText(&text) != S_OK)
    return;
  LPSTR ansi = nullptr;
  if (WideToAnsi(text, static_cast<int>(SysStringLen(text)), &ansi) == S_OK) {
    std::printf("%s\n", ansi);
    ::operator delete(ansi);
  }
  SysFreeString(text);  // The text is ours once handed over.
}

// Names the archive and launches the request; returns the launch's status.
HRESULT UseArchiveAndLaunch(IClassLauncher* launcher, const LaunchRequest& request) {
  const ArchiveLocation location = {GetModuleHandleA(nullptr), IDR_CLASS_ARCHIVE};
  HRESULT status = launcher->UseClassArchive(kArchiveInModuleResource, &location, sizeof(location));
  if (status != S_OK) {
    PrintMessage(IDS_BAD_CLASS_RESOURCE);
    return status;
  }
  ILaunchError* error = nullptr;
  status = launcher->Launch(&request, &error);
  if (status == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    PrintMessage(IDS_CLASS_NOT_FOUND);
    return status;
  }
  if (error != nullptr) {
    PrintErrorText(error);
    error->Release();
    status = E_FAIL;
  }
  return status;
}

// Everything between this thread's COM start-up and its end.
HRESULT RunApplication(const LauncherArgs& args) {
  LaunchRequest request = {};
  request.record_size = sizeof(LaunchRequest);
  if (!LoadMainClass(&request))
    return E_FAIL;
  ConvertArguments(args.argument_count, args.argument_vector, &request);
  const HRESULT status = UseArchiveAndLaunch(args.launcher, request);
  FreeArguments(&request);
  LocalFree(const_cast<LPWSTR>(request.main_class));
  return status;
}

}  // namespace

DWORD WINAPI LauncherThread(LPVOID parameter) {
  const auto& args = *static_cast<const LauncherArgs*>(parameter);
  const DWORD main_thread_id = args.main_thread_id;
  HRESULT status = CoInitialize(nullptr);
  if (status == S_OK) {
    status = RunApplication(args);
    CoUninitialize();
  }
  std::fflush(stdout);
  PostThreadMessageA(main_thread_id, WM_QUIT, static_cast<WPARAM>(static_cast<DWORD>(status)), 0);
  return static_cast<DWORD>(status);
}
