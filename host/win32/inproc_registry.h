// Registration of in-process COM servers, in place of the system's class registry.
#pragma once

#include "windows.h"

namespace orvandel::win32 {

// An in-process server's class-object entry, as its DllGetClassObject would be.
using GetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID riid, LPVOID* object);

// Makes CoGetClassObject find the class. Safe to call from static initialisers; a later
// registration of the same class replaces the earlier one.
void RegisterInprocServer(const CLSID& clsid, GetClassObjectFunction get_class_object);

}  // namespace orvandel::win32
