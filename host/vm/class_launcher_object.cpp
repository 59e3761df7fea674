/*
 * Keeps one opened archive between calls and runs an entry of it for each launch. UseClassArchive
 * must have succeeded before Launch can find anything, and Reset goes back to having no archive.
 * Launch checks the request, looks up the class, has the module loader load its image and calls
 * the entry on the same thread.
 */
#include "host/vm/class_launcher_object.h"

#include <exception>
#include <string>
#include <vector>

#include "host/vm/launch_error.h"
#include "host/vm/module_loader.h"

namespace orvandel::vm {
namespace {

// The new object's single reference passes to the caller through *error, which must not be null;
// Launch checks that first.
HRESULT Fail(ILaunchError** error, std::string text) {
  *error = MakeComObject<LaunchError>(E_FAIL, std::move(text));
  return E_FAIL;
}

// Archive names are ASCII: a name with any other unit matches none.
bool ToArchiveName(LPCWSTR name, std::string* out) {
  for (const WCHAR* unit = name; *unit != 0; ++unit) {
    if (*unit >= 0x80)
      return false;
    out->push_back(static_cast<char>(*unit));
  }
  return true;
}

// Copies the pointers, not the strings, so the request's strings must last until the entry
// returns. A null array means no arguments, whatever the count says.
std::vector<const WCHAR*> ArgumentsOf(const LaunchRequest& request) {
  std::vector<const WCHAR*> arguments;
  if (request.arguments == nullptr)
    return arguments;
  for (DWORD i = 0; i < request.argument_count; ++i)
    arguments.push_back(request.arguments[i]);
  return arguments;
}

}  // namespace

HRESULT ClassLauncher::QueryInterface(REFIID riid, void** object) {
  return QueryOwnInterface(IID_IClassLauncher, riid, object);
}

HRESULT ClassLauncher::GetVersion(DWORD* version) {
  if (version == nullptr)
    return E_POINTER;
  *version = 1;
  return S_OK;
}

HRESULT ClassLauncher::Reset() {
  archive_.reset();
  return S_OK;
}

HRESULT ClassLauncher::UseClassArchive(DWORD kind, const void* location, DWORD location_size) {
  // The size is compared before the cast below, so a record of another size is not read as an
  // ArchiveLocation.
  if (kind != kArchiveInModuleResource || location == nullptr ||
      location_size != sizeof(ArchiveLocation)) {
    return E_INVALIDARG;
  }
  const auto& where = *static_cast<const ArchiveLocation*>(location);
  const HRSRC resource =
      FindResourceA(where.module, MAKEINTRESOURCEA(where.resource_id), RT_RCDATA);
  if (resource == nullptr)
    return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
  const DWORD size = SizeofResource(where.module, resource);
  const HGLOBAL loaded = LoadResource(where.module, resource);
  if (loaded == nullptr)
    return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);
  // These bytes stay in the module and are not copied, so the module must remain loaded for as
  // long as the archive is in use.
  const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
  // Opened into a local first, so that a failed check leaves archive_ as it was.
  auto archive = ClassArchive::Open(std::span<const uint8_t>(bytes, size));
  if (!archive)
    return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  archive_ = std::move(archive);
  return S_OK;
}

HRESULT ClassLauncher::Launch(const LaunchRequest* request, ILaunchError** error) {
  if (error == nullptr)
    return E_POINTER;
  *error = nullptr;
  // The record size is checked before the other fields are read, because a record of another size
  // may lay them out differently.
  if (request == nullptr || request->record_size != sizeof(LaunchRequest)) {
    return Fail(error, "the launch request is not one this virtual machine knows");
  }
  if (!archive_)
    return Fail(error, "no class archive has been named");
  if (request->main_class == nullptr)
    return Fail(error, "no main class has been named");
  std::string name;
  if (!ToArchiveName(request->main_class, &name))
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  const auto image = archive_->Find(name);
  if (!image)
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // This local must outlive the handlers below: where dropping hold unloads the module, the
  // entry's code and the exception it threw are still needed until the text has been made.
  const LoadedModule module = LoadApplicationModule(name, *image);
  if (module.entry == nullptr)
    return Fail(error, module.error);
  const std::vector<const WCHAR*> arguments = ArgumentsOf(*request);
  // No exception may cross a COM call, so whatever the entry throws becomes E_FAIL with a text
  // that starts with the class name.
  try {
    return static_cast<HRESULT>(module.entry(static_cast<int>(arguments.size()),
                                             arguments.empty() ? nullptr : arguments.data()));
  } catch (const std::exception& failure) {
    return Fail(error, name + ": " + failure.what());
  } catch (...) {
    return Fail(error, name + ": ended by an exception of an unknown type");
  }
}

}  // namespace orvandel::vm
