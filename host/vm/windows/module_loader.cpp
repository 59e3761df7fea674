// Loading an application module on Windows: the image goes to a private temporary file, which
// the system's loader loads; when the run is over the module is unloaded and the file removed.
#include "host/vm/module_loader.h"

#include <algorithm>
#include <optional>
#include <string>

namespace orvandel::vm {
namespace {

// An open file handle, closed at the end of its scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid())
      CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;  // INVALID_HANDLE_VALUE when none
};

// A module's temporary file and, once loaded, the module: unloaded, then the file removed, when
// this ends.
class ModuleOnFile {
 public:
  explicit ModuleOnFile(std::wstring path) : path_(std::move(path)) {}
  ~ModuleOnFile() {
    if (module_ != nullptr)
      FreeLibrary(module_);
    DeleteFileW(path_.c_str());
  }
  ModuleOnFile(const ModuleOnFile&) = delete;
  ModuleOnFile& operator=(const ModuleOnFile&) = delete;

  bool Write(std::span<const uint8_t> image) {
    FileHandle file(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
      return false;
    size_t written = 0;
    while (written < image.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(image.size() - written, 1u << 30));
      DWORD done = 0;
      if (!WriteFile(file.get(), image.data() + written, chunk, &done, nullptr) || done == 0)
        return false;
      written += done;
    }
    return true;
  }

  // The system shows no message box about a module that cannot be loaded: the host has no
  // window, and the failure is reported in the launch's error text.
  HMODULE Load() {
    DWORD previous_mode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode);
    module_ = LoadLibraryExW(path_.c_str(), nullptr, 0);
    const DWORD error = GetLastError();
    SetThreadErrorMode(previous_mode, nullptr);
    SetLastError(error);
    return module_;
  }

 private:
  std::wstring path_;         // the temporary file
  HMODULE module_ = nullptr;  // loaded from it, or null
};

// A new empty file of a unique name in the user's own temporary folder.
std::optional<std::wstring> CreateTemporaryFile() {
  WCHAR folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH)
    return std::nullopt;
  WCHAR path[MAX_PATH];
  if (GetTempFileNameW(folder, L"ovm", 0, path) == 0)
    return std::nullopt;
  return std::wstring(path);
}

LoadedModule Failure(const std::string& what, DWORD error) {
  return {nullptr, what + ": Windows error " + std::to_string(error), nullptr};
}

}  // namespace

LoadedModule LoadApplicationModule(const std::string& name, std::span<const uint8_t> image,
                                   ModuleFile) {
  const auto path = CreateTemporaryFile();
  if (!path)
    return Failure("cannot create a file for " + name, GetLastError());
  auto module = std::make_shared<ModuleOnFile>(*path);
  if (!module->Write(image))
    return Failure("cannot write " + name, GetLastError());
  const HMODULE handle = module->Load();
  if (handle == nullptr)
    return Failure("cannot load " + name, GetLastError());
  const FARPROC entry = GetProcAddress(handle, kApplicationEntryName);
  if (entry == nullptr)
    return {nullptr, name + " has no entry " + kApplicationEntryName, nullptr};
  // Through the generic function type, which converts to and from any other.
  const auto generic = reinterpret_cast<void (*)()>(entry);
  return {reinterpret_cast<ApplicationEntry>(generic), "", std::move(module)};
}

}  // namespace orvandel::vm
