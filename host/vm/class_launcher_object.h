// The virtual machine's launch interface: an archive named by UseClassArchive, an entry of it
// loaded and run by Launch.
#pragma once

#include <optional>

#include "host/class_launcher.h"
#include "host/vm/class_archive.h"
#include "host/vm/com_object.h"

namespace orvandel::vm {

class ClassLauncher final : public ComObject<IClassLauncher> {
 public:
  ClassLauncher() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  // Gives this virtual machine's version, 1.
  HRESULT STDMETHODCALLTYPE GetVersion(DWORD* version) override;
  // Loads the request's main class from the archive and runs its module's entry with the
  // request's arguments on the calling thread. The entry's result is the launch's status.
  // 0x80070002 (and no error object) when the archive has no such entry; E_FAIL with an error
  // object saying what went wrong when there is no archive, the request is not valid, the module
  // cannot be loaded or has no entry, or the entry throws.
  HRESULT STDMETHODCALLTYPE Launch(const LaunchRequest* request, ILaunchError** error) override;
  // Forgets the archive.
  HRESULT STDMETHODCALLTYPE Reset() override;
  // kind 1 and an ArchiveLocation of its own size: S_OK when the module has that RCDATA
  // resource and it is a valid archive; otherwise a failure and the earlier archive is kept.
  HRESULT STDMETHODCALLTYPE UseClassArchive(DWORD kind, const void* location,
                                            DWORD location_size) override;

 private:
  std::optional<ClassArchive> archive_;  // refers into the module's resource
};

}  // namespace orvandel::vm
