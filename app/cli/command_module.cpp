#include "app/cli/command_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli/exit_status.h"
#include "app/cli/output.h"
#include "app/io/unique_fd.h"

// The module's bytes, assembled into this program by the build (command_module_image.S).
extern "C" const unsigned char orvandel_cli_command_module[];
extern "C" const unsigned char orvandel_cli_command_module_end[];

namespace orvandel::cli {

namespace {

bool WriteAll(int fd, const unsigned char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A file to hold the module and the name to load it by. A file in the temporary folder is made
// new (mkostemp's O_EXCL: no link is followed) and removed once loaded.
struct ModuleFile {
  UniqueFd fd;         // the file; invalid when none could be made
  std::string path;    // the name dlopen is given
  bool named = false;  // the file has a name in the temporary folder, to be removed
};

// An anonymous memory file, named through /proc.
ModuleFile MakeMemoryFile() {
  ModuleFile file;
  file.fd = UniqueFd(::memfd_create("orvandel-cli-commands", MFD_CLOEXEC));
  if (file.fd.valid())
    file.path = "/proc/self/fd/" + std::to_string(file.fd.get());
  return file;
}

// A new private file in the temporary folder, for where there is no memory file or no /proc.
ModuleFile MakeTemporaryFile() {
  ModuleFile file;
  const char* folder = std::getenv("TMPDIR");
  file.path =
      std::string(folder != nullptr && folder[0] == '/' ? folder : "/tmp") + "/orvandel-cli-XXXXXX";
  file.fd = UniqueFd(::mkostemp(file.path.data(), O_CLOEXEC));
  file.named = file.fd.valid();
  return file;
}

// Writes the module into `file` and loads it from there; null with *error set when it cannot.
void* LoadFrom(ModuleFile file, std::string* error) {
  if (!file.fd.valid()) {
    *error = std::string("no file for it: ") + std::strerror(errno);
    return nullptr;
  }
  const size_t size =
      static_cast<size_t>(orvandel_cli_command_module_end - orvandel_cli_command_module);
  void* handle = nullptr;
  if (!WriteAll(file.fd.get(), orvandel_cli_command_module, size)) {
    *error = std::string("cannot write it: ") + std::strerror(errno);
  } else {
    handle = ::dlopen(file.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char* why = handle == nullptr ? ::dlerror() : nullptr;
    if (handle == nullptr)
      *error = why != nullptr ? why : "dlopen failed";
  }
  if (file.named)
    ::unlink(file.path.c_str());
  return handle;  // stays loaded until the program ends; its file may close now
}

// The module's entry; null with *error set when it cannot be loaded.
CommandModuleEntry LoadEntry(std::string* error) {
  void* handle = LoadFrom(MakeMemoryFile(), error);
  if (handle == nullptr)
    handle = LoadFrom(MakeTemporaryFile(), error);
  if (handle == nullptr)
    return nullptr;
  void* entry = ::dlsym(handle, kCommandModuleEntryName);
  if (entry == nullptr)
    *error = std::string("it has no entry ") + kCommandModuleEntryName;
  return reinterpret_cast<CommandModuleEntry>(entry);
}

}  // namespace

bool IsModuleCommand(std::string_view command) {
  return std::find(std::begin(kModuleCommands), std::end(kModuleCommands), command) !=
         std::end(kModuleCommands);
}

int RunModuleCommand(std::string_view command, std::span<const std::string> args) {
  std::string error;
  const CommandModuleEntry entry = LoadEntry(&error);
  if (entry == nullptr) {
    Complain(command, "cannot load its part of the program: " + error);
    return kFileFailed;
  }
  std::vector<const char*> words;
  words.reserve(args.size());
  for (const std::string& arg : args)
    words.push_back(arg.c_str());
  const std::string name(command);
  return entry(name.c_str(), static_cast<int>(words.size()), words.data());
}

}  // namespace orvandel::cli
