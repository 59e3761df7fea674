/*
 * Plays the virtual machine inside the host's process and prints what the host does with it.
 * FakeClassObject hands out the factory, the factory the launcher, and Launch may hand out an
 * error object. ORVANDEL_FAKE_VM can replace the status of one step, which stops the chain there.
 * The objects are function statics that start with no references, so the printed release lines
 * show whether the host gave back what it was handed.
 */
#include "tests/host/modules/fake_virtual_machine.h"

#include <cstdio>
#include <string>

#include "host/class_launcher.h"
#include "tests/host/faults/test_setting.h"

namespace orvandel::test_support {
namespace {

// The status the environment sets for step, or fallback.
HRESULT StatusOf(const char* step, HRESULT fallback) {
  // The value is read as hexadecimal: launch=80004005 makes Launch return E_FAIL.
  const auto status = TestSetting("ORVANDEL_FAKE_VM", step, 16);
  return status ? static_cast<HRESULT>(*status) : fallback;
}

// Keeps the low byte of each unit, which is exact for ASCII only; null gives empty text.
std::string Narrow(LPCWSTR text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text)
    out.push_back(static_cast<char>(*text));
  return out;
}

// Counts references and says when the last one is released; these objects live for the
// process, so that a release too many is seen instead of a crash.
template <typename Interface>
class Counted : public Interface {
 public:
  explicit Counted(const char* name) : name_(name) {}

  // Hands the object out with one more reference.
  Interface* Handed() {
    AddRef();
    return this;
  }

  // Success adds a reference that the caller must release; a refusal sets the pointer to null.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == own_iid()) {
      *object = Handed();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is signed so that it can fall below zero: after one AddRef the first Release
    // prints "released", a second one "released once too often". The returned value is held at 0,
    // since a negative count would turn into a huge ULONG.
    if (--references_ == 0) {
      std::printf("%s released\n", name_);
    } else if (references_ < 0) {
      std::printf("%s released once too often\n", name_);
    }
    return static_cast<ULONG>(references_ < 0 ? 0 : references_);
  }

 protected:
  virtual const IID& own_iid() const = 0;

 private:
  const char* name_;    // as printed
  int references_ = 0;  // held by the host
};

class FakeError final : public Counted<ILaunchError> {
 public:
  FakeError() : Counted("error object") {}
  HRESULT STDMETHODCALLTYPE GetErrorCode(HRESULT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetErrorKind(DWORD*) override { return E_NOTIMPL; }
  // On success the caller owns the new BSTR and has to free it with SysFreeString.
  HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* text) override {
    const HRESULT status = StatusOf("error_text", S_OK);
    const std::string narrow = "fake error text";
    const std::basic_string<WCHAR> wide(narrow.begin(), narrow.end());
    *text = status == S_OK ? SysAllocString(wide.c_str()) : nullptr;
    return status;
  }

 private:
  const IID& own_iid() const override { return IID_IUnknown; }
};

class FakeLauncher final : public Counted<IClassLauncher> {
 public:
  FakeLauncher() : Counted("launcher") {}
  HRESULT STDMETHODCALLTYPE GetVersion(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UseClassArchive(DWORD kind, const void* location, DWORD size) override {
    const auto* where = static_cast<const ArchiveLocation*>(location);
    // The size is tested before where is read, so a record of another size is refused without
    // being looked at.
    if (kind != 1 || size != sizeof(ArchiveLocation) || where->resource_id != 1000 ||
        where->module != GetModuleHandleA(nullptr)) {
      return E_INVALIDARG;
    }
    return StatusOf("use_archive", S_OK);
  }
  HRESULT STDMETHODCALLTYPE Launch(const LaunchRequest* request, ILaunchError** error) override {
    // Printed before the outcome is chosen, so the request also shows when the launch is set to
    // fail.
    std::printf("request: size=%u main=%s count=%u array=%s\n",
                static_cast<unsigned>(request->record_size), Narrow(request->main_class).c_str(),
                static_cast<unsigned>(request->argument_count),
                request->arguments == nullptr ? "null" : "set");
    static FakeError fake_error;
    // Here error_text counts by its presence, whatever its value: Launch then returns S_OK
    // together with an error object. The value is used later, as the status of GetErrorText, so
    // error_text=0 gives a readable text and error_text=80004005 an object whose text cannot be
    // had.
    const bool with_error = TestSetting("ORVANDEL_FAKE_VM", "error_text", 16).has_value();
    *error = with_error ? static_cast<ILaunchError*>(fake_error.Handed()) : nullptr;
    return with_error ? S_OK : StatusOf("launch", S_OK);
  }

 private:
  const IID& own_iid() const override { return IID_IClassLauncher; }
};

class FakeFactory final : public Counted<IClassFactory> {
 public:
  FakeFactory() : Counted("factory") {}
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid, void** object) override {
    static FakeLauncher launcher;
    const HRESULT status = StatusOf("create_instance", S_OK);
    *object = nullptr;
    // Any status but S_OK, even another success code, leaves the object null.
    if (status != S_OK)
      return status;
    return launcher.QueryInterface(riid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  const IID& own_iid() const override { return IID_IClassFactory; }
};

}  // namespace

// An unknown class is refused before the class_object setting is read, so that setting cannot hide
// a wrong CLSID.
HRESULT FakeClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  static FakeFactory factory;
  *object = nullptr;
  if (!(clsid == CLSID_VirtualMachine))
    return CLASS_E_CLASSNOTAVAILABLE;
  const HRESULT status = StatusOf("class_object", S_OK);
  if (status != S_OK)
    return status;
  return factory.QueryInterface(riid, object);
}

}  // namespace orvandel::test_support
