// COM start-up per thread and class objects of registered in-process servers.
#include <mutex>
#include <vector>

#include "inproc_registry.h"
#include "thread_queue.h"
#include "windows.h"

// Keeps a process-wide list of class identifiers with their entry functions, and a per-thread
// count of COM initialisations. RegisterInprocServer fills the list; CoGetClassObject searches it
// and passes the request to the function found, but only on a thread whose count is above zero. A
// server must therefore be registered, and CoInitialize called on the same thread, before a class
// object can be had.
extern "C" const IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
extern "C" const IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace orvandel::win32 {
namespace {

struct Registration {
  CLSID clsid;
  GetClassObjectFunction get_class_object;
};

class ServerRegistry {
 public:
  // Built on first use, so a static initialiser in another source file can register before this
  // file's own statics have run.
  static ServerRegistry& Instance() {
    static ServerRegistry registry;
    return registry;
  }

  void Add(const CLSID& clsid, GetClassObjectFunction get_class_object) {
    std::lock_guard<std::mutex> hold(lock_);
    // Replacing in place keeps one entry per class, which lets Find stop at its first match.
    for (Registration& entry : entries_) {
      if (entry.clsid == clsid) {
        entry.get_class_object = get_class_object;
        return;
      }
    }
    entries_.push_back({clsid, get_class_object});
  }

  // Hands back the bare function pointer, so the lock is released before CoGetClassObject calls
  // into the server.
  GetClassObjectFunction Find(const CLSID& clsid) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Registration& entry : entries_) {
      if (entry.clsid == clsid)
        return entry.get_class_object;
    }
    return nullptr;
  }

 private:
  std::mutex lock_;                    // guards entries_
  std::vector<Registration> entries_;  // in registration order
};

// How often the calling thread has called CoInitialize without a matching CoUninitialize.
thread_local int com_initializations = 0;

}  // namespace

void RegisterInprocServer(const CLSID& clsid, GetClassObjectFunction get_class_object) {
  ServerRegistry::Instance().Add(clsid, get_class_object);
}

}  // namespace orvandel::win32

HRESULT WINAPI CoInitialize(LPVOID reserved) {
  if (reserved != nullptr)
    return E_INVALIDARG;
  // Joining an apartment gives the thread its message queue, as on the system.
  orvandel::win32::EnsureCurrentThreadQueue();
  // S_FALSE raises the count too and needs its own CoUninitialize: after two calls here, one
  // CoUninitialize leaves the count at 1.
  return orvandel::win32::com_initializations++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize() {
  if (orvandel::win32::com_initializations > 0)
    --orvandel::win32::com_initializations;
}

HRESULT WINAPI CoGetClassObject(REFCLSID clsid, DWORD context, COSERVERINFO*, REFIID riid,
                                LPVOID* object) {
  if (object == nullptr)
    return E_INVALIDARG;
  *object = nullptr;
  if (orvandel::win32::com_initializations == 0)
    return CO_E_NOTINITIALIZED;
  if ((context & CLSCTX_INPROC_SERVER) == 0)
    return REGDB_E_CLASSNOTREG;
  const auto get_class_object = orvandel::win32::ServerRegistry::Instance().Find(clsid);
  if (get_class_object == nullptr)
    return REGDB_E_CLASSNOTREG;
  return get_class_object(clsid, riid, object);
}
