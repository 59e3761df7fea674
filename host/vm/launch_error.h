// The error object that Launch hands back.
#pragma once

#include <string>

#include "host/class_launcher.h"
#include "host/vm/com_object.h"

namespace orvandel::vm {

class LaunchError final : public ComObject<ILaunchError> {
 public:
  // text is UTF-8.
  LaunchError(HRESULT code, std::string text);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetErrorCode(HRESULT* code) override;
  HRESULT STDMETHODCALLTYPE GetErrorKind(DWORD* kind) override;
  HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* text) override;

 private:
  const HRESULT code_;      // the failure's status
  const std::string text_;  // what went wrong, UTF-8
};

}  // namespace orvandel::vm
