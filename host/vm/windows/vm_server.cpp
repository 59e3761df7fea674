// The virtual machine as a registered in-process COM server DLL: its class object is the class
// factory that makes ClassLauncher objects.
#include "host/vm/class_factory.h"
#include "host/vm/windows/inproc_server.h"

HRESULT ServerClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  return orvandel::vm::GetClassObject(clsid, riid, object);
}
