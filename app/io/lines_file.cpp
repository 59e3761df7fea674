#include "app/io/lines_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "app/io/link_chain.h"
#include "app/io/unique_fd.h"

namespace orvandel {

namespace {

constexpr char kNotRegularFile[] = "Not a regular file";

std::string ErrnoText(int err) {
  return std::strerror(err);
}

// The name of a temporary file for the file named `target_name`: ".NAME.tmp" and decimal
// digits, made in the same folder.
std::string TemporaryName(const std::string& target_name) {
  static std::atomic<uint64_t> counter{0};
  const uint64_t unique =
      (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "literal" + std::string.
  std::string name = ".";
  name.append(target_name).append(".tmp").append(std::to_string(unique));
  return name;
}

// Whether `name` is one that TemporaryName gives for a target named `target_name`.
bool IsTemporaryNameOf(std::string_view name, const std::string& target_name) {
  const std::string prefix = "." + target_name + ".tmp";
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
    return false;
  const std::string_view digits = name.substr(prefix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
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
UniqueFd CreateNamedTemporary(const LinkChainEnd& target, std::string* temp_name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_name = TemporaryName(target.name);
    UniqueFd fd(::openat(target.folder.get(), temp_name->c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.valid() || errno != EEXIST)
      return fd;
  }
  return UniqueFd();
}

// Gives the unnamed file `fd` a temporary name beside `target`; false when it cannot.
bool LinkUnnamed(int fd, const LinkChainEnd& target, std::string* temp_name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_name = TemporaryName(target.name);
    if (::linkat(AT_FDCWD, self.c_str(), target.folder.get(), temp_name->c_str(),
                 AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST)
      return false;
  }
  return false;
}

// Renames the temporary file `temp_name` over `target`, or removes it when that fails.
WriteResult RenameOver(const LinkChainEnd& target, const std::string& temp_name) {
  const int folder = target.folder.get();
  if (::renameat(folder, temp_name.c_str(), folder, target.name.c_str()) != 0) {
    const int err = errno;
    ::unlinkat(folder, temp_name.c_str(), 0);
    return {false, ErrnoText(err)};
  }
  return {true, {}};
}

enum class Outcome { kWritten, kFailed, kUnsupported };

// The usual way: the bytes go to a file without a name in the target's folder, which gets a
// temporary name only once they are on disk, and that name is then renamed over the target. A
// crash while writing leaves nothing; only the instant between naming and renaming can leave a
// temporary file, which RemoveLeftOverTemporaries finds. kUnsupported when the system or the
// file system cannot make or name such a file.
Outcome WriteThroughUnnamedTemporary(const LinkChainEnd& target, std::string_view bytes, int mode,
                                     WriteResult* result) {
  UniqueFd fd(::openat(target.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (!fd.valid())
    return Outcome::kUnsupported;
  if (!FillTemporary(fd.get(), bytes, mode)) {
    *result = {false, ErrnoText(errno)};
    return Outcome::kFailed;
  }
  std::string temp_name;
  if (!LinkUnnamed(fd.get(), target, &temp_name))
    return Outcome::kUnsupported;  // no /proc, or a file system that cannot link such a file
  if (::close(fd.release()) != 0) {
    const int err = errno;
    ::unlinkat(target.folder.get(), temp_name.c_str(), 0);
    *result = {false, ErrnoText(err)};
    return Outcome::kFailed;
  }
  *result = RenameOver(target, temp_name);
  return result->ok ? Outcome::kWritten : Outcome::kFailed;
}

// The way where files without a name cannot be made: a temporary file with a name from the
// start, renamed over `target` once its bytes are on disk.
WriteResult WriteNamedTemporary(const LinkChainEnd& target, std::string_view bytes, int mode) {
  std::string temp_name;
  UniqueFd fd = CreateNamedTemporary(target, &temp_name);
  if (!fd.valid())
    return {false, ErrnoText(errno)};
  if (!FillTemporary(fd.get(), bytes, mode) || ::close(fd.release()) != 0) {
    const int err = errno;
    ::unlinkat(target.folder.get(), temp_name.c_str(), 0);
    return {false, ErrnoText(err)};
  }
  return RenameOver(target, temp_name);
}

}  // namespace

UniqueFd OpenRegularFile(const std::string& path) {
  // Links are followed as for a write: a file another user's link names is not read either.
  // A descriptor's link in /proc (/dev/stdin redirected from a file) is left to the system.
  const LinkChainFollowed followed = FollowLinkChain(path, ProcLinks::kBySystem);
  if (!followed.ok) {
    errno = followed.error_number;
    return UniqueFd();
  }
  const int folder = followed.end.folder.get();
  const char* const name = followed.end.name.c_str();
  const bool by_system = followed.end.system_link;
  // Looked at first, so that a FIFO or a device is never opened at all; the open then never
  // blocks, and what it opened is looked at again in case the file was swapped meanwhile (the
  // swap cannot be a link: the open does not follow one, but for a link of /proc).
  struct stat st;
  if (::fstatat(folder, name, &st, by_system ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return UniqueFd();
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return UniqueFd();
  }
  UniqueFd fd(::openat(
      folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (by_system ? 0 : O_NOFOLLOW)));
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
  const LinkChainFollowed followed = FollowLinkChain(path);
  if (!followed.ok)
    return {false, followed.error};
  const LinkChainEnd& target = followed.end;
  int mode = -1;
  struct stat old_stat;
  if (::fstatat(target.folder.get(), target.name.c_str(), &old_stat, AT_SYMLINK_NOFOLLOW) == 0) {
    // A rename would put a plain file in the place of a folder, a FIFO or a device node.
    if (!S_ISREG(old_stat.st_mode))
      return {false, kNotRegularFile};
    mode = static_cast<int>(old_stat.st_mode & 07777);
  }
  WriteResult result;
  if (WriteThroughUnnamedTemporary(target, bytes, mode, &result) != Outcome::kUnsupported)
    return result;
  return WriteNamedTemporary(target, bytes, mode);
}

void RemoveLeftOverTemporaries(const std::string& path) {
  const LinkChainFollowed followed = FollowLinkChain(path);
  if (!followed.ok)
    return;
  const LinkChainEnd& target = followed.end;
  const int folder = target.folder.get();
  // The folder is listed through a descriptor of its own: the O_PATH one cannot be read.
  UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.valid())
    return;
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listing.get()), ::closedir);
  if (!entries)
    return;
  listing.release();  // closed with `entries`
  while (const dirent* entry = ::readdir(entries.get())) {
    if (!IsTemporaryNameOf(entry->d_name, target.name))
      continue;
    struct stat st;
    if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(folder, entry->d_name, 0);
  }
}

namespace lines_file_internal {

WriteResult WriteThroughNamedTemporary(const std::string& target, std::string_view bytes,
                                       int mode) {
  const LinkChainFollowed followed = FollowLinkChain(target);
  if (!followed.ok)
    return {false, followed.error};
  return WriteNamedTemporary(followed.end, bytes, mode);
}

}  // namespace lines_file_internal

WriteResult WriteLinesFile(const std::string& path, const std::vector<std::string>& lines) {
  return WriteFileReplacing(path, JoinLinesCrlf(lines));
}

}  // namespace orvandel
