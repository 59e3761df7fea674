// Linking this file into a host installs the fake virtual machine there, with our layer.
#include "host/class_launcher.h"
#include "host/win32/inproc_registry.h"
#include "tests/host/modules/fake_virtual_machine.h"

namespace {

[[maybe_unused]] const bool registered = [] {
  orvandel::win32::RegisterInprocServer(CLSID_VirtualMachine,
                                        orvandel::test_support::FakeClassObject);
  return true;
}();

}  // namespace
