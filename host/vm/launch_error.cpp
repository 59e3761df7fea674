/*
 * Carries a status and a message that are fixed at construction, and converts the message to
 * UTF-16 each time it is asked for. The getters only read those constants, so the reference count
 * is the only state that changes.
 */
#include "host/vm/launch_error.h"

#include <string>

namespace orvandel::vm {
namespace {

// ILaunchError has no identifier of its own that the host asks for; it is reached only
// through Launch's out slot.
constexpr IID kIidLaunchError = {
    0xD7658821, 0x01DD, 0x11D0, {0x97, 0x46, 0x00, 0xAA, 0x00, 0x34, 0x2B, 0xD8}};

std::basic_string<WCHAR> ToUtf16(const std::string& text) {
  // MultiByteToWideChar fails on a length of 0, so empty text is answered here.
  if (text.empty())
    return {};
  const int length = static_cast<int>(text.size());
  // The first call only measures and the second writes. The explicit length leaves the terminator
  // out of the count; a failed measurement gives an empty string.
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::basic_string<WCHAR> wide(static_cast<size_t>(units > 0 ? units : 0), 0);
  if (units > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
  return wide;
}

}  // namespace

LaunchError::LaunchError(HRESULT code, std::string text) : code_(code), text_(std::move(text)) {}

HRESULT LaunchError::QueryInterface(REFIID riid, void** object) {
  return QueryOwnInterface(kIidLaunchError, riid, object);
}

HRESULT LaunchError::GetErrorCode(HRESULT* code) {
  if (code == nullptr)
    return E_POINTER;
  *code = code_;
  return S_OK;
}

HRESULT LaunchError::GetErrorKind(DWORD* kind) {
  if (kind == nullptr)
    return E_POINTER;
  *kind = 0;
  return S_OK;
}

HRESULT LaunchError::GetErrorText(BSTR* text) {
  if (text == nullptr)
    return E_POINTER;
  // Each call allocates a new BSTR, which the caller frees with SysFreeString.
  const std::basic_string<WCHAR> wide = ToUtf16(text_);
  *text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return *text == nullptr ? E_OUTOFMEMORY : S_OK;
}

}  // namespace orvandel::vm
