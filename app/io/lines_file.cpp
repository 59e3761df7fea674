#include "app/io/lines_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "app/io/unique_fd.h"

namespace orvandel {

namespace {

// Linux follows at most this many links in one path; a longer chain is a loop.
constexpr int kMaxLinkHops = 40;

constexpr char kNotRegularFile[] = "Not a regular file";

std::string ErrnoText(int err) {
  return std::strerror(err);
}

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// The name of a temporary file for `target`: ".NAME.tmp" and decimal digits, beside it.
std::string TemporaryName(const std::string& target) {
  static std::atomic<uint64_t> counter{0};
  const uint64_t unique =
      (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::filesystem::path path(target);
  // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "literal" + std::string.
  std::string name = ".";
  name.append(path.filename().string()).append(".tmp").append(std::to_string(unique));
  return (std::filesystem::path(FolderOf(target)) / name).string();
}

// Whether `name` is one that TemporaryName gives for a target named `target_name`.
bool IsTemporaryNameOf(std::string_view name, const std::string& target_name) {
  const std::string prefix = "." + target_name + ".tmp";
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
    return false;
  const std::string_view digits = name.substr(prefix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Follows the chain of symbolic links that `path` starts, to the file it ends in: `path` itself
// when it is no link, the last link's target (which need not exist) otherwise. The folders on
// the way may be links too: the system follows those by itself.
bool ResolveLinkChain(const std::string& path, std::string* resolved, int* error) {
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        *error = errno;
        return false;
      }
      *resolved = current;  // the chain ends in a file yet to be made
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      *resolved = current;
      return true;
    }
    std::error_code failed;
    const std::filesystem::path link = std::filesystem::read_symlink(current, failed);
    if (failed) {
      *error = failed.value();
      return false;
    }
    current = link.is_absolute() ? link.string()
                                 : (std::filesystem::path(current).parent_path() / link).string();
  }
  *error = ELOOP;
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes `bytes` into the open temporary file `fd`, gives it `mode` (unless -1) and makes it
// durable; errno tells why when it fails.
bool FillTemporary(int fd, std::string_view bytes, int mode) {
  if (!WriteAll(fd, bytes))
    return false;
  // Keep the permissions an existing file had; a new one keeps what its creation gave it.
  if (mode >= 0)
    ::fchmod(fd, static_cast<mode_t>(mode));
  return ::fsync(fd) == 0;
}

// Creates a new, empty file under a temporary name beside `target`, with mode 0666 less the
// process's umask (applied by the system, so no thread has to change the umask to read it).
UniqueFd CreateNamedTemporary(const std::string& target, std::string* temp_path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_path = TemporaryName(target);
    UniqueFd fd(::open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.valid() || errno != EEXIST)
      return fd;
  }
  return UniqueFd();
}

// Gives the unnamed file `fd` a temporary name beside `target`; false when it cannot.
bool LinkUnnamed(int fd, const std::string& target, std::string* temp_path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_path = TemporaryName(target);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp_path->c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST)
      return false;
  }
  return false;
}

enum class Outcome { kWritten, kFailed, kUnsupported };

// The usual way: the bytes go to a file without a name in the target's folder, which gets a
// temporary name only once they are on disk, and that name is then renamed over the target. A
// crash while writing leaves nothing; only the instant between naming and renaming can leave a
// temporary file, which RemoveLeftOverTemporaries finds. kUnsupported when the system or the
// file system cannot make or name such a file.
Outcome WriteThroughUnnamedTemporary(const std::string& target, std::string_view bytes, int mode,
                                     WriteResult* result) {
  UniqueFd fd(::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (!fd.valid())
    return Outcome::kUnsupported;
  if (!FillTemporary(fd.get(), bytes, mode)) {
    *result = {false, ErrnoText(errno)};
    return Outcome::kFailed;
  }
  std::string temp_path;
  if (!LinkUnnamed(fd.get(), target, &temp_path))
    return Outcome::kUnsupported;  // no /proc, or a file system that cannot link such a file
  if (::close(fd.release()) != 0 || ::rename(temp_path.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp_path.c_str());
    *result = {false, ErrnoText(err)};
    return Outcome::kFailed;
  }
  *result = {true, {}};
  return Outcome::kWritten;
}

}  // namespace

UniqueFd OpenRegularFile(const std::string& path) {
  // Looked at first, so that a FIFO or a device is never opened at all; the open then never
  // blocks, and what it opened is looked at again in case the file was swapped meanwhile.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return UniqueFd();
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return UniqueFd();
  }
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid())
    return fd;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    fd.reset();
    errno = EINVAL;
    return fd;
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0)
    ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  LineSplitter splitter;
  auto sink = [&lines](std::string_view line) { lines.emplace_back(line); };
  splitter.Feed(bytes, sink);
  splitter.Finish(sink);
  return lines;
}

LinesRead ReadLinesFile(const std::string& path) {
  LinesRead result;
  const StreamedLines streamed = StreamLinesFile(path, [&result](std::string_view line) {
    result.lines.emplace_back(line);
    return true;
  });
  result.status = streamed.status;
  result.line_too_long = streamed.line_too_long;
  return result;
}

namespace lines_file_internal {

long ReadSome(int fd, char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR)
      return static_cast<long>(n);
  }
}

}  // namespace lines_file_internal

std::string JoinLinesCrlf(const std::vector<std::string>& lines) {
  size_t total = 0;
  for (const auto& line : lines)
    total += line.size() + 2;
  std::string bytes;
  bytes.reserve(total);
  for (const auto& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

WriteResult WriteFileReplacing(const std::string& path, std::string_view bytes) {
  std::string target;
  int error = 0;
  if (!ResolveLinkChain(path, &target, &error))
    return {false, ErrnoText(error)};
  int mode = -1;
  struct stat old_stat;
  if (::lstat(target.c_str(), &old_stat) == 0) {
    // A rename would put a plain file in the place of a folder, a FIFO or a device node.
    if (!S_ISREG(old_stat.st_mode))
      return {false, kNotRegularFile};
    mode = static_cast<int>(old_stat.st_mode & 07777);
  }
  WriteResult result;
  if (WriteThroughUnnamedTemporary(target, bytes, mode, &result) != Outcome::kUnsupported)
    return result;
  return lines_file_internal::WriteThroughNamedTemporary(target, bytes, mode);
}

void RemoveLeftOverTemporaries(const std::string& path) {
  std::string target;
  int error = 0;
  if (!ResolveLinkChain(path, &target, &error))
    return;
  const std::string target_name = std::filesystem::path(target).filename().string();
  std::error_code failed;
  std::filesystem::directory_iterator entries(FolderOf(target), failed);
  if (failed)
    return;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!IsTemporaryNameOf(name, target_name))
      continue;
    struct stat st;
    if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      ::unlink(entry.path().c_str());
  }
}

namespace lines_file_internal {

WriteResult WriteThroughNamedTemporary(const std::string& target, std::string_view bytes,
                                       int mode) {
  std::string temp_path;
  UniqueFd fd = CreateNamedTemporary(target, &temp_path);
  if (!fd.valid())
    return {false, ErrnoText(errno)};
  if (!FillTemporary(fd.get(), bytes, mode) || ::close(fd.release()) != 0 ||
      ::rename(temp_path.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp_path.c_str());
    return {false, ErrnoText(err)};
  }
  return {true, {}};
}

}  // namespace lines_file_internal

WriteResult WriteLinesFile(const std::string& path, const std::vector<std::string>& lines) {
  return WriteFileReplacing(path, JoinLinesCrlf(lines));
}

}  // namespace orvandel
