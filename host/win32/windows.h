// Our own declarations of the few Windows services the host calls, for platforms without them.
// Written from their documented behaviour; the host's code uses exactly these names, so the same
// code also builds against the system's own headers where those exist.
//
// Differences from the system's services that matter here:
// - CP_ACP (the system code page) is UTF-8, as Linux command lines and terminals are.
// - Resources come from the table that the resource compiler (host/tools) links into the
//   executable; integer identifiers only.
// - Threads have no windows: DispatchMessageA has nothing to dispatch to.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define STDMETHODCALLTYPE
#define EXTERN_C extern "C"

typedef int32_t HRESULT;
typedef uint32_t DWORD;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef unsigned int UINT;
typedef int BOOL;
typedef BOOL* LPBOOL;
typedef DWORD* LPDWORD;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t ULONG_PTR;
typedef size_t SIZE_T;
typedef char CHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* LPCCH;
typedef char16_t WCHAR;  // Windows' wchar_t is 16 bits wide; Linux's is not.
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* LPCWCH;
typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HRSRC__;
typedef HRSRC__* HRSRC;
struct HWND__;
typedef HWND__* HWND;

#define TRUE 1
#define FALSE 0

// ---- status values ----
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_DATA 13
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_INVALID_FLAGS 1004
#define ERROR_NO_UNICODE_TRANSLATION 1113
#define ERROR_INVALID_THREAD_ID 1444
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814

inline HRESULT HRESULT_FROM_WIN32(DWORD error) {
  return error == 0 ? S_OK : (HRESULT)((error & 0x0000FFFF) | 0x80070000);
}

// ---- errors, modules, memory ----
EXTERN_C DWORD WINAPI GetLastError();
EXTERN_C void WINAPI SetLastError(DWORD error);

// Only the executable itself is known: a null name gives its handle, any other name null.
EXTERN_C HMODULE WINAPI GetModuleHandleA(LPCSTR module_name);

#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
EXTERN_C HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
// Returns null on success, the memory itself on failure (as the system does).
EXTERN_C HLOCAL WINAPI LocalFree(HLOCAL memory);

// ---- threads and message queues ----
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Only creation flags 0 (running at once) are supported. The identifier is known on return.
EXTERN_C HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size,
                                    LPTHREAD_START_ROUTINE start, LPVOID parameter,
                                    DWORD creation_flags, LPDWORD thread_id);
// Closing a thread's handle lets the thread run on and end by itself.
EXTERN_C BOOL WINAPI CloseHandle(HANDLE object);
EXTERN_C DWORD WINAPI GetCurrentThreadId();

struct POINT {
  LONG x;
  LONG y;
};
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;
#define WM_QUIT 0x0012

// A thread's queue exists from its first GetMessageA or CoInitialize on. Posting to a thread
// without a queue fails with ERROR_INVALID_THREAD_ID. The filters of GetMessageA must be 0.
EXTERN_C BOOL WINAPI PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam,
                                        LPARAM lparam);
EXTERN_C BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filter_min, UINT filter_max);
EXTERN_C BOOL WINAPI TranslateMessage(const MSG* message);
EXTERN_C LRESULT WINAPI DispatchMessageA(const MSG* message);

// ---- process start-up (what the C run time reads) ----
EXTERN_C LPSTR WINAPI GetCommandLineA();
#define STARTF_USESHOWWINDOW 0x00000001
#define SW_SHOWDEFAULT 10
struct STARTUPINFOA {
  DWORD cb;
  DWORD dwFlags;
  WORD wShowWindow;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;
EXTERN_C void WINAPI GetStartupInfoA(LPSTARTUPINFOA info);
// The C run time's argument count and vector, filled by its start-up before WinMain.
extern int __argc;
extern char** __argv;

// ---- resources ----
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_RCDATA MAKEINTRESOURCEA(10)

EXTERN_C HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
EXTERN_C DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
EXTERN_C HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
// The data stays valid for the process's life.
EXTERN_C LPVOID WINAPI LockResource(HGLOBAL resource);
EXTERN_C BOOL WINAPI FreeResource(HGLOBAL resource);
// Copies at most buffer_max - 1 characters and a terminator; returns the characters copied.
EXTERN_C int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int buffer_max);

// ---- code pages ----
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080

EXTERN_C int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH multi_byte,
                                        int multi_byte_count, LPWSTR wide, int wide_count);
EXTERN_C int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide, int wide_count,
                                        LPSTR multi_byte, int multi_byte_count, LPCCH default_char,
                                        LPBOOL used_default_char);

// ---- Automation strings ----
// A BSTR is preceded by its length in bytes; SysFreeString(null) does nothing.
EXTERN_C BSTR WINAPI SysAllocString(const OLECHAR* text);
EXTERN_C BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length);
EXTERN_C UINT WINAPI SysStringLen(BSTR text);
EXTERN_C void WINAPI SysFreeString(BSTR text);

// ---- COM ----
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
#define REFIID const IID&
#define REFCLSID const CLSID&
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
    return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i])
      return false;
  }
  return true;
}
#define IsEqualGUID(a, b) ((a) == (b))

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
struct IClassFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;
};
extern "C" const IID IID_IUnknown;
extern "C" const IID IID_IClassFactory;

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
struct COSERVERINFO;

// The first call on a thread gives S_OK and creates the thread's message queue; later calls on
// the same thread give S_FALSE. Each call is matched by one CoUninitialize.
EXTERN_C HRESULT WINAPI CoInitialize(LPVOID reserved);
EXTERN_C void WINAPI CoUninitialize();
// Finds in-process servers only (see host/win32/inproc_registry.h); REGDB_E_CLASSNOTREG when
// no server is registered for the class.
EXTERN_C HRESULT WINAPI CoGetClassObject(REFCLSID clsid, DWORD context, COSERVERINFO* server_info,
                                         REFIID riid, LPVOID* object);
