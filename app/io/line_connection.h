// A blocking TCP client connection that speaks in lines, as NNTP does.
//
// One thread owns a LineConnection and calls Connect, SendLine and ReadLine on it. Any other
// thread may call Abort() to make a blocked Connect or ReadLine return at once with a failure
// (a "Stop" that must not wait for the network); the owner still closes the socket. A read
// looks at the abort after every piece it receives, also inside a long line.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/io/host_resolver.h"
#include "app/io/line_limit.h"
#include "app/io/unique_fd.h"

namespace orvandel {

class LineConnection {
 public:
  // A reply line longer than this fails the read, as a time-out does.
  static constexpr size_t kMaxLineBytes = ::orvandel::kMaxLineBytes;

  enum class Read {
    kLine,   // a line was read (its line end removed)
    kEnd,    // the stream ended with no bytes left: there is no line
    kError,  // a failure, a time-out, an abort or an over-long line
  };

  // Looks names up with the system's resolver.
  LineConnection();
  explicit LineConnection(Resolver resolver);
  ~LineConnection() = default;
  LineConnection(const LineConnection&) = delete;
  LineConnection& operator=(const LineConnection&) = delete;

  // Looks `host` up (IPv4 and IPv6) and connects to the first address that accepts, with the
  // system's own connect time-out. Returns false when none does or when aborted, and at once,
  // without a lookup, when `host` holds a byte no host name holds (CouldNameAHost).
  // REQUIRES: not connected yet.
  bool Connect(const std::string& host, uint16_t port);

  // Every later read fails when its line is not complete within `ms` milliseconds, however the
  // bytes trickle in; 0 waits without limit; a negative value makes every read fail.
  void SetReadTimeout(int64_t ms);

  // Sends `text` followed by CR LF. Returns false on failure.
  bool SendLine(std::string_view text);

  // Reads the next line. A line ends at LF, CR or CR LF; at the end of the stream the bytes
  // without a line end form a last line.
  Read ReadLine(std::string* line);

  // Thread-safe. Makes a blocked or later Connect/ReadLine/SendLine fail promptly.
  void Abort();
  bool aborted() const;

  // Closes the socket; also done by the destructor.
  void Close();

 private:
  // Reads more bytes into buffer_, waiting until `deadline` at most; false on end, failure,
  // time-out or abort.
  bool FillBuffer(const std::optional<std::chrono::steady_clock::time_point>& deadline);

  const Resolver resolver_;  // looks host names up

  mutable std::mutex mutex_;     // guards fd_ against Abort() from another thread, and aborted_
  UniqueFd fd_;                  // the socket, once created
  UniqueFd wake_;                // eventfd Abort() signals to end a connection attempt
  bool aborted_ = false;         // Abort() was called
  int64_t read_timeout_ms_ = 0;  // time a line may take; 0: no limit; negative: reads fail
  bool at_end_ = false;          // the peer closed its side
  // The peer reset the connection. The system reports a reset once, to whichever call comes
  // first (the connect, a send, a receive), and later receives as an end of the stream: the
  // reads end in a failure instead, once the bytes sent before the reset are read.
  bool broken_ = false;
  bool skip_lf_ = false;   // the last line ended in CR at a buffer end: drop a leading LF
  std::string buffer_;     // storage of received bytes; only grows
  size_t buffer_pos_ = 0;  // first byte of buffer_ not yet handed out
  size_t buffer_end_ = 0;  // end of the received bytes in buffer_
};

}  // namespace orvandel
