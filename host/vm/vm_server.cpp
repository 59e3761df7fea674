// The virtual machine as an in-process COM server of our layer: linking this file into a
// program is what installs the virtual machine there.
#include "host/class_launcher.h"
#include "host/vm/class_factory.h"
#include "host/win32/inproc_registry.h"

namespace orvandel::vm {
namespace {

[[maybe_unused]] const bool registered = [] {
  win32::RegisterInprocServer(CLSID_VirtualMachine, GetClassObject);
  return true;
}();

}  // namespace
}  // namespace orvandel::vm
