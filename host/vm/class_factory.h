// The virtual machine's class object: a class factory that makes ClassLauncher objects.
#pragma once

#include <windows.h>

namespace orvandel::vm {

// The class object of CLSID_VirtualMachine asked for riid (IUnknown or IClassFactory), as an
// in-process server's DllGetClassObject gives it; CLASS_E_CLASSNOTAVAILABLE for another class.
// The class object lives as long as the process.
HRESULT GetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object);

}  // namespace orvandel::vm
