// A stand-in virtual machine for the host's failure paths, under the real class: linked into a
// host on Linux (fake_vm_registration.cpp), an in-process server DLL on Windows
// (tests/host/windows/fake_vm_server.cpp).
// ORVANDEL_FAKE_VM="STEP=HEX" makes one step give that status:
//   class_object     the class object is refused with it
//   create_instance  the factory's CreateInstance gives it, no object
//   use_archive      UseClassArchive gives it
//   launch           Launch gives it, no error object
//   error_text       Launch gives S_OK and an error object whose GetErrorText gives it
//                    (with the text "fake error text" when it is 0)
// Launch prints the request it was given: "request: size=N main=NAME count=N array=null|set".
// The factory, the launcher and the error object print "factory released", "launcher
// released", "error object released" when their last reference is released.
#pragma once

#include <windows.h>

namespace orvandel::test_support {

// The class object, as an in-process server's DllGetClassObject gives it.
HRESULT FakeClassObject(REFCLSID clsid, REFIID riid, LPVOID* object);

}  // namespace orvandel::test_support
