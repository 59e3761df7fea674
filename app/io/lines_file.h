// Files of lines, as every data file of the program is stored.
//
// Reading: a line ends at LF, CR or CR LF; the line end is not part of the line; a last line
// without a line end counts when it holds at least one byte. Each byte is one character
// (ISO 8859-1), so a line is held as the bytes of the file, unchanged. Only regular files are
// read: a FIFO, a device, a socket or a folder in a file's place counts as unreadable and is
// never opened in a way that could block; links are followed as for writing (below), so that
// another user's link does not make the program read a file of the caller's. A line longer than
// kMaxLineBytes ends the reading as a read failure, so no file can make a reader hold more than
// that of one line.
//
// Writing: every line is followed by CR LF, the last one too. The bytes go to a temporary file in
// the target's folder, which is then renamed over the target, so a failed write leaves the previous
// file whole. A target that is a symbolic link is written through: the file the chain of links ends
// in is replaced and the links stay; but a link is followed only where the kernel would follow it
// (app/io/link_chain.h: not another user's link in a sticky world-writable folder), otherwise the
// write fails naming the link. The temporary file has no name until its bytes are all on disk, so
// a crash while writing leaves nothing behind.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "app/io/line_ends.h"
#include "app/io/line_limit.h"
#include "app/io/unique_fd.h"

namespace orvandel {

enum class ReadStatus {
  kOk,          // the whole file was read
  kMissing,     // nothing is at the path (a dangling link counts): a default may take its place
  kCannotOpen,  // the file exists but could not be opened for reading (no permission, a loop of
                // links) or is no regular file (a folder, a FIFO, a device); it must not be
                // replaced by a default
  kReadError,   // the file opened but a read failed part-way, or a line was longer than
                // kMaxLineBytes; the lines before it were delivered, that line and the rest
                // of the file were not
};

struct LinesRead {
  ReadStatus status = ReadStatus::kCannotOpen;
  std::vector<std::string> lines;
  bool line_too_long = false;  // with kReadError: the failure was a line beyond kMaxLineBytes
};

// Reads the whole file at `path` as lines.
LinesRead ReadLinesFile(const std::string& path);

struct StreamedLines {
  ReadStatus status = ReadStatus::kCannotOpen;  // kOk also when the sink asked to stop
  bool line_too_long = false;  // with kReadError: the failure was a line beyond kMaxLineBytes
};

// Opens `path` for reading when it is a regular file (after following links as FollowLinkChain
// does: through another user's link in a sticky world-writable folder it fails with EACCES),
// without ever blocking: a FIFO or a device in its place is refused before it is read. Invalid,
// with errno ENOENT when nothing is at `path` and another errno otherwise, when it cannot be
// opened.
UniqueFd OpenRegularFile(const std::string& path);

// Hands each line of the file at `path` to `sink` as it is read, without holding the file in
// memory. `sink(std::string_view line)` returns false to stop reading. On a read failure the
// ended lines before it have been handed over, a line cut off by it has not; the same holds for
// a line longer than kMaxLineBytes, which is never handed over.
// The view passed to `sink` is valid only during that call.
template <typename Sink>
StreamedLines StreamLinesFile(const std::string& path, Sink&& sink);

// Splits bytes into lines by the reading rule above. Used for files and network bodies alike.
std::vector<std::string> SplitLines(std::string_view bytes);

// Incremental form of SplitLines for data that arrives in pieces: Feed() hands every completed
// line to `sink` (callable as sink(std::string_view)); Finish() delivers the unterminated rest.
// A CR at the end of one piece and an LF at the start of the next form one line end
// (app/io/line_ends.h).
class LineSplitter {
 public:
  template <typename Sink>
  void Feed(std::string_view bytes, Sink&& sink);
  template <typename Sink>
  void Finish(Sink&& sink);
  // Bytes of the line not yet ended.
  size_t PendingBytes() const { return partial_.size(); }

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

// Replaces the file at `path` with `bytes` through a temporary file and a rename. When `path` is
// a symbolic link, the file its chain of links ends in is replaced (created when the last link
// dangles), unless a link of the chain may not be followed (FollowLinkChain): the write then
// fails and nothing is written. Something that exists there and is no regular file (a folder, a
// FIFO, a device) is never replaced: the write fails.
WriteResult WriteFileReplacing(const std::string& path, std::string_view bytes);

// Removes temporary files that a write of `path` (through its links) left beside its target when
// the program was killed half-way. Only regular files named as those temporaries are removed.
void RemoveLeftOverTemporaries(const std::string& path);

// Replaces the file at `path` with `lines`, each followed by CR LF.
WriteResult WriteLinesFile(const std::string& path, const std::vector<std::string>& lines);

// ---- implementation of the templates ----

namespace lines_file_internal {
// read(2) that retries when interrupted.
long ReadSome(int fd, char* buffer, size_t size);
constexpr size_t kStreamChunk = 1 << 16;
// WriteFileReplacing's way where files without a name cannot be made: a temporary file with a
// name from the start. `target`'s links are followed as WriteFileReplacing follows them; `mode`
// is the mode to keep, or -1.
WriteResult WriteThroughNamedTemporary(const std::string& target, std::string_view bytes, int mode);
}  // namespace lines_file_internal

template <typename Sink>
StreamedLines StreamLinesFile(const std::string& path, Sink&& sink) {
  namespace internal = lines_file_internal;
  StreamedLines result;
  UniqueFd fd = OpenRegularFile(path);
  if (!fd.valid()) {
    result.status = errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kCannotOpen;
    return result;
  }
  LineSplitter splitter;
  bool going = true;
  auto deliver = [&](std::string_view line) {
    if (!going)
      return;
    if (line.size() > kMaxLineBytes) {
      result.line_too_long = true;
      going = false;
      return;
    }
    going = sink(line);
  };
  std::string buffer(internal::kStreamChunk, '\0');
  for (;;) {
    const long n = internal::ReadSome(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      // A read failure part-way (an I/O error): the file exists and stays as it is.
      result.status = ReadStatus::kReadError;
      return result;
    }
    if (n == 0)
      break;
    splitter.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)), deliver);
    if (going && splitter.PendingBytes() > kMaxLineBytes)
      result.line_too_long = true;
    if (result.line_too_long) {
      result.status = ReadStatus::kReadError;
      return result;
    }
    if (!going)
      break;
  }
  if (going)
    splitter.Finish(deliver);
  if (result.line_too_long) {
    result.status = ReadStatus::kReadError;
    return result;
  }
  result.status = ReadStatus::kOk;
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
  for (size_t end = FindLineEnd(bytes, start); end != std::string_view::npos;
       end = FindLineEnd(bytes, start)) {
    if (partial_.empty()) {
      sink(bytes.substr(start, end - start));
    } else {
      partial_.append(bytes.substr(start, end - start));
      sink(std::string_view(partial_));
      partial_.clear();
    }
    const LineEnd line_end = PassLineEnd(bytes, end);
    skip_next_lf_ = line_end.may_continue;
    start = line_end.next;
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
