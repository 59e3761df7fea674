// Reference counting for the virtual machine's COM objects.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include <windows.h>

namespace orvandel::vm {

// Implements AddRef and Release for Interface. A COM object owns itself: it is created with one
// reference by MakeComObject and destroys itself when the last reference is released.
template <typename Interface>
class ComObject : public Interface {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  virtual ~ComObject() = default;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }

  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0)
      std::unique_ptr<ComObject>(this).reset();
    return left;
  }

 protected:
  ComObject() = default;

  // S_OK and an added reference when riid is IUnknown or the object's interface.
  HRESULT QueryOwnInterface(REFIID own, REFIID riid, void** object) {
    if (object == nullptr)
      return E_POINTER;
    if (riid == IID_IUnknown || riid == own) {
      AddRef();
      *object = static_cast<Interface*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

 private:
  std::atomic<ULONG> references_{1};  // held by callers; the object ends at 0
};

// A new object of type T holding one reference, which the caller owns.
template <typename T, typename... Args>
T* MakeComObject(Args&&... args) {
  return std::make_unique<T>(std::forward<Args>(args)...).release();
}

}  // namespace orvandel::vm
