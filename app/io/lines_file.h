// Files of lines, as every data file of the program is stored.
//
// Reading: a line ends at LF, CR or CR LF; the line end is not part of the line; a last line
// without a line end counts when it holds at least one byte. Each byte is one character
// (ISO 8859-1), so a line is held as the bytes of the file, unchanged.
//
// Writing: every line is followed by CR LF, the last one too. The bytes go to a temporary file in
// the target's folder, which is then renamed over the target, so a failed write leaves the previous
// file whole.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "app/io/unique_fd.h"

namespace orvandel {

enum class ReadStatus {
  kOk,          // the whole file was read
  kCannotOpen,  // the file could not be opened for reading (missing, no permission, a folder)
  kReadError,   // the file opened but a read failed part-way; the ended lines before it were
                // delivered, a line cut off by the failure was not
};

struct LinesRead {
  ReadStatus status = ReadStatus::kCannotOpen;
  std::vector<std::string> lines;
  // With kCannotOpen: whether the file does not exist at all. A file that exists but cannot be
  // opened (no permission, a loop of links) must not be replaced by a default.
  bool missing = false;
};

// Reads the whole file at `path` as lines.
LinesRead ReadLinesFile(const std::string& path);

struct StreamedLines {
  ReadStatus status = ReadStatus::kCannotOpen;
  bool missing = false;  // with kCannotOpen: the file does not exist at all
  bool stopped = false;  // with kOk: the sink asked to stop before the end of the file
};

// Hands each line of the file at `path` to `sink` as it is read, without holding the file in
// memory. `sink(std::string_view line)` returns false to stop reading. On a read failure the
// ended lines before it have been handed over, a line cut off by it has not.
// The view passed to `sink` is valid only during that call.
template <typename Sink>
StreamedLines StreamLinesFile(const std::string& path, Sink&& sink);

// Splits bytes into lines by the reading rule above. Used for files and network bodies alike.
std::vector<std::string> SplitLines(std::string_view bytes);

// Incremental form of SplitLines for data that arrives in pieces: Feed() hands every completed
// line to `sink` (callable as sink(std::string_view)); Finish() delivers the unterminated rest.
// A CR at the end of one piece and an LF at the start of the next form one line end.
class LineSplitter {
 public:
  template <typename Sink>
  void Feed(std::string_view bytes, Sink&& sink);
  template <typename Sink>
  void Finish(Sink&& sink);

 private:
  std::string partial_;        // bytes of the line not yet ended
  bool skip_next_lf_ = false;  // the previous piece ended in CR: a leading LF belongs to it
};

// The bytes of `lines` with CR LF after each one.
std::string JoinLinesCrlf(const std::vector<std::string>& lines);

struct WriteResult {
  bool ok = false;
  std::string error;  // why it failed, for a message to the user; empty on success
};

// Replaces the file at `path` with `bytes` through a temporary file and a rename.
WriteResult WriteFileReplacing(const std::string& path, std::string_view bytes);

// Replaces the file at `path` with `lines`, each followed by CR LF.
WriteResult WriteLinesFile(const std::string& path, const std::vector<std::string>& lines);

// ---- implementation of the templates ----

namespace lines_file_internal {
// Opens `path` for reading; -1 with errno set when it cannot be opened.
int OpenForReading(const std::string& path);
// read(2) that retries when interrupted.
long ReadSome(int fd, char* buffer, size_t size);
constexpr size_t kStreamChunk = 1 << 16;
}  // namespace lines_file_internal

template <typename Sink>
StreamedLines StreamLinesFile(const std::string& path, Sink&& sink) {
  namespace internal = lines_file_internal;
  StreamedLines result;
  UniqueFd fd(internal::OpenForReading(path));
  if (!fd.valid()) {
    result.missing = errno == ENOENT;
    return result;
  }
  LineSplitter splitter;
  bool going = true;
  auto deliver = [&](std::string_view line) {
    if (going)
      going = sink(line);
  };
  std::string buffer(internal::kStreamChunk, '\0');
  for (;;) {
    const long n = internal::ReadSome(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      // A folder opens but cannot be read: that is a read failure, not a missing file.
      result.status = ReadStatus::kReadError;
      return result;
    }
    if (n == 0)
      break;
    splitter.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)), deliver);
    if (!going)
      break;
  }
  if (going)
    splitter.Finish(deliver);
  result.status = ReadStatus::kOk;
  result.stopped = !going;
  return result;
}

template <typename Sink>
void LineSplitter::Feed(std::string_view bytes, Sink&& sink) {
  size_t start = 0;
  if (skip_next_lf_ && !bytes.empty()) {
    skip_next_lf_ = false;
    if (bytes[0] == '\n')
      start = 1;
  }
  for (size_t i = start; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\n' && c != '\r')
      continue;
    if (partial_.empty()) {
      sink(bytes.substr(start, i - start));
    } else {
      partial_.append(bytes.substr(start, i - start));
      sink(std::string_view(partial_));
      partial_.clear();
    }
    if (c == '\r') {
      if (i + 1 < bytes.size()) {
        if (bytes[i + 1] == '\n')
          ++i;
      } else {
        skip_next_lf_ = true;
      }
    }
    start = i + 1;
  }
  if (start < bytes.size())
    partial_.append(bytes.substr(start));
}

template <typename Sink>
void LineSplitter::Finish(Sink&& sink) {
  if (!partial_.empty())
    sink(std::string_view(partial_));
  partial_.clear();
  skip_next_lf_ = false;
}

}  // namespace orvandel
