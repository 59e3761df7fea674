// The lines of a web page as its body arrives: the reading rule of line files (LineSplitter),
// except that a line longer than the program's one line limit (line_limit.h) is skipped. Such a
// line is never handed over and never held whole: its bytes are dropped from the moment it
// passes the limit up to its line end, so a page of any size without line ends costs at most
// that much memory.
#pragma once

#include <cstddef>
#include <string_view>

#include "app/io/line_ends.h"
#include "app/io/line_limit.h"
#include "app/io/lines_file.h"

namespace orvandel {

class PageLines {
 public:
  // The longest line of a page handed over, in bytes without its line end.
  static constexpr size_t kMaxLineBytes = ::orvandel::kMaxLineBytes;

  explicit PageLines(size_t max_line_bytes = kMaxLineBytes) : max_line_bytes_(max_line_bytes) {}

  // Hands every ended line of at most max_line_bytes to `sink` (callable as
  // sink(std::string_view)); the view is valid only during that call.
  template <typename Sink>
  void Feed(std::string_view bytes, Sink&& sink);
  // Hands over the last line when it has no line end and is not too long.
  template <typename Sink>
  void Finish(Sink&& sink);

 private:
  const size_t max_line_bytes_;  // the longest line handed over
  LineSplitter splitter_;        // splits the bytes that are not skipped
  size_t pending_ = 0;           // bytes of the line not yet ended that splitter_ holds
  bool skipping_ = false;        // inside a line that passed the limit: drop up to its end
  // A skipped line ended in CR at the end of a piece: a leading LF is part of that line end.
  bool drop_lf_ = false;
};

// ---- implementation of the templates ----

template <typename Sink>
void PageLines::Feed(std::string_view bytes, Sink&& sink) {
  auto deliver = [this, &sink](std::string_view line) {
    if (line.size() <= max_line_bytes_)
      sink(line);
  };
  if (drop_lf_ && !bytes.empty()) {
    drop_lf_ = false;
    if (bytes.front() == '\n')
      bytes.remove_prefix(1);
  }
  if (skipping_) {
    const size_t end = FindLineEnd(bytes);
    if (end == std::string_view::npos)
      return;
    skipping_ = false;
    const LineEnd line_end = PassLineEnd(bytes, end);
    drop_lf_ = line_end.may_continue;
    bytes.remove_prefix(line_end.next);
  }
  const size_t last_end = FindLastLineEnd(bytes);
  const size_t pending =
      last_end == std::string_view::npos ? pending_ + bytes.size() : bytes.size() - last_end - 1;
  if (pending <= max_line_bytes_) {
    splitter_.Feed(bytes, deliver);
    pending_ = pending;
    return;
  }
  // The line not yet ended has passed the limit: the lines before it go out, it is dropped.
  // Nothing after last_end is a line end, so the fresh splitter owes no LF of a CR LF.
  if (last_end != std::string_view::npos)
    splitter_.Feed(bytes.substr(0, last_end + 1), deliver);
  splitter_ = LineSplitter();
  pending_ = 0;
  skipping_ = true;
}

template <typename Sink>
void PageLines::Finish(Sink&& sink) {
  splitter_.Finish([this, &sink](std::string_view line) {
    if (line.size() <= max_line_bytes_)
      sink(line);
  });
  pending_ = 0;
  skipping_ = false;
  drop_lf_ = false;
}

}  // namespace orvandel
