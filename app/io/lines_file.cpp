#include "app/io/lines_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/io/unique_fd.h"

namespace orvandel {

namespace {

constexpr size_t kReadChunk = 1 << 16;

std::string ErrnoText(int err) { return std::strerror(err); }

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
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return result;
  LineSplitter splitter;
  auto sink = [&result](std::string_view line) { result.lines.emplace_back(line); };
  std::string buffer(kReadChunk, '\0');
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A folder opens but cannot be read: that is a read failure, not a missing file.
      result.status = ReadStatus::kReadError;
      splitter.Finish(sink);
      return result;
    }
    if (n == 0) break;
    splitter.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)), sink);
  }
  splitter.Finish(sink);
  result.status = ReadStatus::kOk;
  return result;
}

std::string JoinLinesCrlf(const std::vector<std::string>& lines) {
  size_t total = 0;
  for (const auto& line : lines) total += line.size() + 2;
  std::string bytes;
  bytes.reserve(total);
  for (const auto& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

WriteResult WriteFileReplacing(const std::string& path, std::string_view bytes) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // Built by appending: GCC 12 at -O3 sees a false overlap in "." + name (-Wrestrict).
  std::string temp_name = ".";
  temp_name += target.filename().string();
  temp_name += ".XXXXXX";
  std::string temp_template = (folder / temp_name).string();
  UniqueFd fd(::mkostemp(temp_template.data(), O_CLOEXEC));
  if (!fd.valid()) return {false, ErrnoText(errno)};
  auto fail = [&temp_template](int err) {
    ::unlink(temp_template.c_str());
    return WriteResult{false, ErrnoText(err)};
  };
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    done += static_cast<size_t>(n);
  }
  // Keep the permissions an existing file had; a new file gets the usual 0666 less the umask.
  struct stat old_stat;
  if (::stat(path.c_str(), &old_stat) == 0) {
    ::fchmod(fd.get(), old_stat.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd.get(), 0666 & ~mask);
  }
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (::close(fd.release()) != 0) return fail(errno);
  if (::rename(temp_template.c_str(), path.c_str()) != 0) return fail(errno);
  return {true, {}};
}

WriteResult WriteLinesFile(const std::string& path, const std::vector<std::string>& lines) {
  return WriteFileReplacing(path, JoinLinesCrlf(lines));
}

}  // namespace orvandel
