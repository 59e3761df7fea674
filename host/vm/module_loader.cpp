/*
 * Puts a module image into a file, because dlopen takes a path, then loads it and looks up its
 * entry. The file is a memory file when one can be had and is wanted, otherwise a temporary one.
 * Entries that were found are kept by name under a lock, and later calls are answered from there
 * without touching the image.
 */
#include "host/vm/module_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace orvandel::vm {
namespace {

// A file descriptor closed at the end of its scope unless kept.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // The loaded module's file stays open for the process's life.
  void Keep() { fd_ = -1; }

 private:
  int fd_;  // -1 when none or kept
};

bool WriteAll(int fd, std::span<const uint8_t> data) {
  size_t written = 0;
  // A write may take fewer bytes than asked, so the loop goes on from where it stopped. An
  // interrupted write is repeated, and a result of 0 counts as failure so that the loop cannot
  // spin.
  while (written < data.size()) {
    const ssize_t n = write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

LoadedModule Failure(std::string error) {
  return {nullptr, std::move(error), nullptr};
}

LoadedModule Load(const std::string& name, std::span<const uint8_t> image, ModuleFile file) {
  int fd = -1;
  std::string path;
  if (file == ModuleFile::kMemory) {
    // The descriptor is also the file's name: descriptor 7 of process 41 is loaded as
    // /proc/41/fd/7, which works only while it is open.
    fd = memfd_create(name.c_str(), MFD_CLOEXEC);
    // Through our process's own directory: /proc/self links confuse debuggers.
    if (fd >= 0)
      path = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
  }
  bool temporary = false;
  if (fd < 0) {
    path = TemporaryFolder() + "/orvandel-module-XXXXXX";
    // mkostemp replaces the X characters inside path itself, so the same string then serves to
    // load and to remove the file.
    fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
      return Failure("cannot create a file for " + name + ": " + std::strerror(errno));
    temporary = true;
  }
  FileDescriptor descriptor(fd);
  const bool written = WriteAll(fd, image);
  // Saved at once, since later calls may change errno; it is used only when the write failed.
  const int write_error = errno;
  // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a run. RTLD_LOCAL
  // keeps one module's symbols from resolving another's, as each exports the same entry name.
  void* handle = written ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  const char* load_error = handle == nullptr && written ? dlerror() : nullptr;
  const std::string load_message = load_error != nullptr ? load_error : "";
  // The name can go whether or not the load succeeded: a mapped file outlives its name.
  if (temporary)
    unlink(path.c_str());
  if (!written)
    return Failure("cannot write " + name + ": " + std::strerror(write_error));
  if (handle == nullptr)
    return Failure("cannot load " + name + ": " + load_message);
  void* entry = dlsym(handle, kApplicationEntryName);
  if (entry == nullptr) {
    return Failure(name + " has no entry " + kApplicationEntryName);
  }
  // An open descriptor's number is not given out again, so no later module gets the same /proc
  // path.
  descriptor.Keep();
  return {reinterpret_cast<ApplicationEntry>(entry), "", nullptr};
}

}  // namespace

LoadedModule LoadApplicationModule(const std::string& name, std::span<const uint8_t> image,
                                   ModuleFile file) {
  static std::mutex lock;                                 // guards loaded
  static std::map<std::string, ApplicationEntry> loaded;  // by archive entry name
  // Held during the load too, so two threads asking for one name cannot both load it. The entry
  // itself runs after the return, outside the lock.
  std::lock_guard<std::mutex> hold(lock);
  const auto found = loaded.find(name);
  if (found != loaded.end())
    return {found->second, "", nullptr};
  // Only successes are recorded, so a name that failed is tried again on the next call.
  LoadedModule module = Load(name, image, file);
  if (module.entry != nullptr)
    loaded[name] = module.entry;
  return module;
}

}  // namespace orvandel::vm
