// A stand-in virtual machine for the host's failure paths, registered under the real class.
// ORVANDEL_FAKE_VM="STEP=HEX" makes one step give that status:
//   class_object     CoGetClassObject gives it, no object
//   create_instance  the factory's CreateInstance gives it, no object
//   use_archive      UseClassArchive gives it
//   launch           Launch gives it, no error object
//   error_text       Launch gives S_OK and an error object whose GetErrorText gives it
//                    (with the text "fake error text" when it is 0)
// Launch prints the request it was given: "request: size=N main=NAME count=N array=null|set".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/class_launcher.h"
#include "host/win32/inproc_registry.h"

namespace {

// The status the environment sets for step, or fallback.
HRESULT StatusOf(const char* step, HRESULT fallback) {
  const char* setting = std::getenv("ORVANDEL_FAKE_VM");
  if (setting == nullptr)
    return fallback;
  const std::string text = setting;
  const size_t equals = text.find('=');
  if (equals == std::string::npos || text.substr(0, equals) != step)
    return fallback;
  return static_cast<HRESULT>(std::strtoul(text.c_str() + equals + 1, nullptr, 16));
}

std::string Narrow(LPCWSTR text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text)
    out.push_back(static_cast<char>(*text));
  return out;
}

// Objects of this fake live for the process: their counts do not matter.
class FakeError final : public ILaunchError {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override {
    std::printf("error object released\n");
    return 1;
  }
  HRESULT STDMETHODCALLTYPE GetErrorCode(HRESULT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetErrorKind(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* text) override {
    const HRESULT status = StatusOf("error_text", S_OK);
    *text = status == S_OK ? SysAllocString(u"fake error text") : nullptr;
    return status;
  }
};

class FakeLauncher final : public IClassLauncher {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetVersion(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UseClassArchive(DWORD kind, const void* location, DWORD size) override {
    const auto* where = static_cast<const ArchiveLocation*>(location);
    if (kind != 1 || size != sizeof(ArchiveLocation) || where->resource_id != 1000 ||
        where->module != GetModuleHandleA(nullptr)) {
      return E_INVALIDARG;
    }
    return StatusOf("use_archive", S_OK);
  }
  HRESULT STDMETHODCALLTYPE Launch(const LaunchRequest* request, ILaunchError** error) override {
    std::printf("request: size=%u main=%s count=%u array=%s\n",
                static_cast<unsigned>(request->record_size), Narrow(request->main_class).c_str(),
                static_cast<unsigned>(request->argument_count),
                request->arguments == nullptr ? "null" : "set");
    static FakeError fake_error;
    const char* setting = std::getenv("ORVANDEL_FAKE_VM");
    const bool with_error = setting != nullptr && std::strncmp(setting, "error_text=", 11) == 0;
    *error = with_error ? &fake_error : nullptr;
    return with_error ? S_OK : StatusOf("launch", S_OK);
  }
};

class FakeFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid, void** object) override {
    static FakeLauncher launcher;
    const HRESULT status = StatusOf("create_instance", S_OK);
    *object = status == S_OK && riid == IID_IClassLauncher ? &launcher : nullptr;
    return status == S_OK && *object == nullptr ? E_NOINTERFACE : status;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

HRESULT GetClassObject(REFCLSID, REFIID riid, LPVOID* object) {
  static FakeFactory factory;
  const HRESULT status = StatusOf("class_object", S_OK);
  *object = status == S_OK && riid == IID_IClassFactory ? &factory : nullptr;
  return status;
}

[[maybe_unused]] const bool registered = [] {
  orvandel::win32::RegisterInprocServer(CLSID_VirtualMachine, GetClassObject);
  return true;
}();

}  // namespace
