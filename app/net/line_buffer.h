// The received bytes of one connection and the lines cut from them, by the rules every reader
// of server replies follows (app/io/line_ends.h): a line ends at LF, CR or CR LF, a CR at the
// end of one piece may be the first half of a CR LF whose LF begins the next, and a line over
// its limit can never be passed over. Pure: it does not receive; its owner fills Space().
//
// A line is either kept (its bytes copied out) or only counted (its length, and whether it is
// the end line "."), so that a listing's lines cost no memory however long they are: the bytes
// of a counted line leave the buffer as they arrive.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace orvandel {

class LineBuffer {
 public:
  // What the next receive asks for: small, since most replies are one short line, and
  // thousands of conversations each hold one buffer.
  static constexpr size_t kReceiveChunk = 4096;
  // Storage past this is given back once it is empty again, so one long line does not hold
  // its memory for the rest of the conversation.
  static constexpr size_t kKeptStorage = 64 * 1024;

  enum class Take {
    kLine,      // a line was cut (its line end removed)
    kNeedMore,  // no line end yet: receive more
    kOverlong,  // the line passed its limit: this and every later take fails
  };

  struct Counted {
    size_t length = 0;  // bytes of the line without its line end
    bool dot = false;   // the line is exactly "."
  };

  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // Cuts the next line of at most `longest` bytes into `line`.
  Take TakeLine(size_t longest, std::string* line);
  // Cuts the next line of at most `longest` bytes and only counts it.
  Take CountLine(size_t longest, Counted* counted);
  // At the end of the stream: the bytes without a line end form a last line. False when none
  // are left. A counted line counts what it had dropped before too.
  bool TakeLast(std::string* line);
  bool CountLast(Counted* counted);

  // Where the next received bytes go: at least kReceiveChunk bytes.
  std::span<char> Space();
  // `size` bytes were written at the start of Space().
  void Received(size_t size);

  bool overlong() const { return overlong_; }

 private:
  // Drops a LF left over from a CR LF cut at a piece's end.
  void PassLeftoverLf();
  // The index of the next line end at or after the bytes already looked at, or npos.
  size_t FindEnd();
  // Passes the line end at `end` and what is before it.
  void PassLine(size_t end);
  void ReleaseIfEmpty();

  std::string storage_;       // received bytes live in [pos_, end_)
  size_t pos_ = 0;            // first byte not yet handed out
  size_t end_ = 0;            // end of the received bytes
  size_t scanned_ = 0;        // bytes after pos_ already looked at for a line end
  size_t dropped_ = 0;        // bytes of the line being counted that already left the buffer
  bool dropped_dot_ = false;  // those dropped bytes were exactly "."
  bool skip_lf_ = false;      // the last line ended in CR at a piece's end: drop a leading LF
  bool overlong_ = false;     // a line passed its limit
};

}  // namespace orvandel
