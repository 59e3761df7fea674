#include "app/io/lines_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "app/io/unique_fd.h"

namespace orvandel {

namespace {

std::string ErrnoText(int err) {
  return std::strerror(err);
}

// Creates a new, empty file beside `path` under a name nobody else uses, with mode 0666 less
// the process's umask (applied by the system, so no thread has to change the umask to read it).
UniqueFd CreateTempBeside(const std::string& path, std::string* temp_path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  fs::path folder = target.parent_path();
  if (folder.empty())
    folder = ".";
  static std::atomic<uint64_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const uint64_t unique =
        (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string name = ".";
    name += target.filename().string();
    name += ".tmp";
    name += std::to_string(unique);
    *temp_path = (folder / name).string();
    UniqueFd fd(::open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.valid() || errno != EEXIST)
      return fd;
  }
  return UniqueFd();
}

}  // namespace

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
  result.missing = streamed.missing;
  return result;
}

namespace lines_file_internal {

int OpenForReading(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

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
  std::string temp_path;
  UniqueFd fd = CreateTempBeside(path, &temp_path);
  if (!fd.valid())
    return {false, ErrnoText(errno)};
  auto fail = [&temp_path](int err) {
    ::unlink(temp_path.c_str());
    return WriteResult{false, ErrnoText(err)};
  };
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return fail(errno);
    done += static_cast<size_t>(n);
  }
  // Keep the permissions an existing file had; a new one keeps what its creation gave it.
  struct stat old_stat;
  if (::stat(path.c_str(), &old_stat) == 0)
    ::fchmod(fd.get(), old_stat.st_mode & 07777);
  if (::fsync(fd.get()) != 0)
    return fail(errno);
  if (::close(fd.release()) != 0)
    return fail(errno);
  if (::rename(temp_path.c_str(), path.c_str()) != 0)
    return fail(errno);
  return {true, {}};
}

WriteResult WriteLinesFile(const std::string& path, const std::vector<std::string>& lines) {
  return WriteFileReplacing(path, JoinLinesCrlf(lines));
}

}  // namespace orvandel
