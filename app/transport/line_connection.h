// A blocking TCP client connection that speaks in lines, as NNTP does, over the plain socket or
// inside TLS (StartTls).
//
// One thread owns a LineConnection and calls Connect, StartTls, SendLine and ReadLine on it. Any
// other thread may call Abort() to make a blocked Connect, StartTls or ReadLine return at once
// with a failure (a "Stop" that must not wait for the network); the owner still closes the
// socket. A read looks at the abort after every piece it receives, also inside a long line.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/mutex.h"
#include "app/io/line_limit.h"
#include "app/io/unique_fd.h"
#include "app/transport/byte_stream.h"
#include "app/transport/host_resolver.h"
#include "app/transport/tls_context.h"
#include "app/transport/tls_verdict.h"

namespace orvandel {

class LineConnection {
 public:
  // A reply line longer than this fails the read, as a time-out does.
  static constexpr size_t kMaxLineBytes = ::orvandel::kMaxLineBytes;
  // A status line (a reply's first line) longer than this fails the read as an over-long line
  // does. NNTP allows 512 bytes with the CR LF; four times that leaves room for a server a
  // little out of bounds, while a reply of a mebibyte where a status line belongs is no answer.
  static constexpr size_t kMaxStatusLineBytes = 2048;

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

  // From here on the connection runs inside TLS (implicit TLS: the handshake comes first). The
  // handshake must complete within the read time-out, as a line must, and an abort ends it at
  // once. The server's certificate is checked for `server_name` with `context`'s authorities
  // (the system's by default); one that does not verify fails nothing, tls_verdict() says so.
  // Returns false when the handshake fails, times out or is aborted.
  // REQUIRES: connected; nothing read or sent yet; not in TLS already.
  bool StartTls(const std::string& server_name,
                std::shared_ptr<const TlsContext> context = TlsContext::System());

  // The certificate's verdict and the TLS version once StartTls succeeded, kept after Close;
  // nullopt for a plain connection.
  const std::optional<TlsVerdict>& tls_verdict() const { return tls_verdict_; }

  // Sends `text` followed by CR LF. Returns false on failure.
  bool SendLine(std::string_view text);

  // Reads the next line. A line ends at LF, CR or CR LF (app/io/line_ends.h); at the end of the
  // stream the bytes without a line end form a last line. A line over kMaxLineBytes fails this
  // read and every later one: it cannot be passed over.
  Read ReadLine(std::string* line);
  // Reads the next line as ReadLine does, where a reply's status line is due: a line over
  // kMaxStatusLineBytes fails this read and every later one.
  Read ReadStatusLine(std::string* line);

  // Thread-safe. Makes a blocked or later Connect/ReadLine/SendLine fail promptly.
  void Abort() EXCLUDES(mutex_);
  bool aborted() const EXCLUDES(mutex_);

  // Closes the socket; also done by the destructor.
  void Close() EXCLUDES(mutex_);

 private:
  // Reads the next line of at most `longest` bytes (without its line end).
  Read ReadLineOfAtMost(size_t longest, std::string* line);
  // Reads more bytes into buffer_, waiting until `deadline` at most; false on end, failure,
  // time-out or abort.
  bool FillBuffer(const std::optional<std::chrono::steady_clock::time_point>& deadline);
  // Waits until the socket has `events` (POLLIN or POLLOUT), until `deadline` at most; false
  // when it passed or the wait failed. A signal or an abort's shutdown also ends the wait.
  bool AwaitSocket(short events,
                   const std::optional<std::chrono::steady_clock::time_point>& deadline);

  const Resolver resolver_;  // looks host names up

  // Guards aborted_, and fd_ and wake_ against Abort() from another thread: the connection's
  // thread changes those two only under it and reads them without it (no other thread changes
  // them). Nothing else is taken while it is held.
  mutable Mutex mutex_;
  UniqueFd fd_;    // the socket, once created
  UniqueFd wake_;  // eventfd Abort() signals to end a connection attempt
  // The bytes the lines are read from and sent to: the socket, or TLS over it. Owned by the
  // connection's thread; declared after fd_, so it goes (a TLS end is sent) before the socket.
  std::unique_ptr<ByteStream> stream_;
  std::optional<TlsVerdict> tls_verdict_;    // of the last StartTls that succeeded
  bool aborted_ GUARDED_BY(mutex_) = false;  // Abort() was called
  int64_t read_timeout_ms_ = 0;  // time a line may take; 0: no limit; negative: reads fail
  bool at_end_ = false;          // the peer closed its side
  // The peer reset the connection. The system reports a reset once, to whichever call comes
  // first (the connect, a send, a receive), and later receives as an end of the stream: the
  // reads end in a failure instead, once the bytes sent before the reset are read.
  bool broken_ = false;
  bool overlong_ = false;  // a line passed its limit: every later read fails
  bool skip_lf_ = false;   // the last line ended in CR at a buffer end: drop a leading LF
  std::string buffer_;     // storage of received bytes; only grows
  size_t buffer_pos_ = 0;  // first byte of buffer_ not yet handed out
  size_t buffer_end_ = 0;  // end of the received bytes in buffer_
};

}  // namespace orvandel
