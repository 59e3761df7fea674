// The virtual machine as the host reaches it: its class, the launch interface IClassLauncher and
// the error object ILaunchError, and the records the host passes to them.
#pragma once

#include <windows.h>

// The virtual machine's class, {3EFB1800-C2A1-11CF-960C-0080C7C2BA87}.
extern "C" const CLSID CLSID_VirtualMachine;
// IClassLauncher, {D7658820-01DD-11D0-9746-00AA00342BD8}.
extern "C" const IID IID_IClassLauncher;

// What Launch runs. Zeroed, then four fields filled; pointers have the machine's width, so
// record_size is 28 on a 32-bit build and larger on a 64-bit one.
struct LaunchRequest {
  DWORD record_size;     // sizeof(LaunchRequest)
  DWORD second_word;     // 0
  LPCWSTR main_class;    // the main class's name
  LPWSTR* arguments;     // one text per argument after the program name; null when none
  DWORD argument_count;  // entries of arguments; 0 when none
  DWORD sixth_word;      // 0
  DWORD seventh_word;    // 0
};

// Where the classes are: a module's RCDATA resource.
struct ArchiveLocation {
  HMODULE module;     // the module that holds the archive resource
  DWORD resource_id;  // its RCDATA identifier
};

// The source kind of UseClassArchive for an ArchiveLocation.
constexpr DWORD kArchiveInModuleResource = 1;

// Handed back by Launch when running failed for another reason than a missing class.
struct ILaunchError : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetErrorCode(HRESULT* code) = 0;  // not called by the host
  virtual HRESULT STDMETHODCALLTYPE GetErrorKind(DWORD* kind) = 0;    // not called by the host
  // On S_OK, *text is a new BSTR that the caller frees with SysFreeString.
  virtual HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* text) = 0;
};

// Operations in this order; the host calls Release, Launch and UseClassArchive only.
struct IClassLauncher : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetVersion(DWORD* version) = 0;
  // Runs the request's main class with its arguments on the calling thread and returns when the
  // application has ended: its status (0 when it ended normally), 0x80070002 when the archive has
  // no such class. Always stores into *error: an error object for other failures, else null.
  virtual HRESULT STDMETHODCALLTYPE Launch(const LaunchRequest* request, ILaunchError** error) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  // Names the archive to load classes from: kind 1 with an ArchiveLocation of its own size.
  // S_OK when the archive is valid.
  virtual HRESULT STDMETHODCALLTYPE UseClassArchive(DWORD kind, const void* location,
                                                    DWORD location_size) = 0;
};
