/*
 * Hands out one static factory for the virtual machine's class, and that factory makes a new
 * launcher on each CreateInstance call. The factory ignores reference counts, while the launchers
 * it makes are counted and end with their last reference.
 */
#include "host/vm/class_factory.h"

#include "host/class_launcher.h"
#include "host/vm/class_launcher_object.h"

namespace orvandel::vm {
namespace {

// Lives as long as the process, as an in-process server's class object does: its reference
// count is not kept.
class ClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr)
      return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed results, never 0: a release destroys nothing here.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (object == nullptr)
      return E_POINTER;
    *object = nullptr;
    if (outer != nullptr)
      return CLASS_E_NOAGGREGATION;
    ClassLauncher* launcher = MakeComObject<ClassLauncher>();
    const HRESULT result = launcher->QueryInterface(riid, object);
    // Gives up the reference from creation. After a successful query the count goes from 2 to 1
    // and the caller holds the launcher; after a failed one it goes from 1 to 0 and the launcher
    // is destroyed.
    launcher->Release();
    return result;
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

}  // namespace

HRESULT GetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  static ClassFactory factory;
  if (object == nullptr)
    return E_POINTER;
  *object = nullptr;
  if (!(clsid == CLSID_VirtualMachine))
    return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(riid, object);
}

}  // namespace orvandel::vm
