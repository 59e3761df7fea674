// The fake virtual machine as a registered in-process COM server DLL.
#include "host/vm/windows/inproc_server.h"
#include "tests/host/modules/fake_virtual_machine.h"

HRESULT ServerClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  return orvandel::test_support::FakeClassObject(clsid, riid, object);
}
