// DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer. The server is
// registered for the machine, under HKEY_LOCAL_MACHINE\Software\Classes, in the registry view of
// its own bitness: a 32-bit and a 64-bit build can be registered side by side.
#include "host/vm/windows/inproc_server.h"

#include <string>

#include "host/class_launcher.h"

namespace {

// An open registry key, closed at the end of its scope.
class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() {
    if (key_ != nullptr)
      RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;  // null until created
};

// Software\Classes\CLSID\{3EFB1800-C2A1-11CF-960C-0080C7C2BA87}
std::wstring ClassKeyPath() {
  WCHAR clsid[40];
  StringFromGUID2(CLSID_VirtualMachine, clsid, 40);
  return std::wstring(L"Software\\Classes\\CLSID\\") + clsid;
}

// The full path of this DLL, or empty.
std::wstring OwnPath() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&OwnPath), &self)) {
    return {};
  }
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(2 * path.size());
  }
}

LONG SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  return ServerClassObject(clsid, riid, object);
}

// The server stays loaded for the process's life: the lives of its objects are not all counted
// (its class object lives as long as the process).
STDAPI DllCanUnloadNow() {
  return S_FALSE;
}

STDAPI DllRegisterServer() {
  const std::wstring path = OwnPath();
  if (path.empty())
    return HRESULT_FROM_WIN32(GetLastError());
  RegistryKey server;
  LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, (ClassKeyPath() + L"\\InprocServer32").c_str(),
                                0, nullptr, 0, KEY_SET_VALUE, nullptr, server.out(), nullptr);
  if (result == ERROR_SUCCESS)
    result = SetText(server.get(), nullptr, path);
  // Its objects are used from the thread that made them and, directly, from the host's
  // launcher thread: the server lives in the apartment of the thread that asks for it.
  if (result == ERROR_SUCCESS)
    result = SetText(server.get(), L"ThreadingModel", L"Apartment");
  return HRESULT_FROM_WIN32(static_cast<DWORD>(result));
}

STDAPI DllUnregisterServer() {
  const LONG result = RegDeleteTreeW(HKEY_LOCAL_MACHINE, ClassKeyPath().c_str());
  if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND)
    return S_OK;
  return HRESULT_FROM_WIN32(static_cast<DWORD>(result));
}
