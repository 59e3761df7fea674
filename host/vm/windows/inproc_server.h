// The exports of an in-process COM server DLL that serves the virtual machine's class: its class
// object, and its registration in the machine's class registry (what regsvr32 calls).
#pragma once

#include <windows.h>

// The class object of the DLL that links inproc_server.cpp, as DllGetClassObject gives it:
// each such DLL defines this.
HRESULT ServerClassObject(REFCLSID clsid, REFIID riid, LPVOID* object);
