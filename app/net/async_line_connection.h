// A TCP client connection that speaks in lines, as NNTP does, for a conversation written as a
// coroutine on an event loop (app/net/event_loops.h): every wait is a suspension of the
// coroutine, never of the loop's thread. Its rules are the blocking LineConnection's: a line
// ends at LF, CR or CR LF; at the end of the stream the bytes without a line end form a last
// line; a line over its limit fails that read and every later one; the read time-out bounds a
// whole line however its bytes trickle in; a reset fails the reads once what came before it is
// read; inside TLS the certificate's verdict is recorded, never fatal. Beyond it, the connection
// attempt is bounded by a time-out too, and a line may be counted instead of kept.
//
// Everything but Handle() runs on the connection's loop, from the one coroutine that owns it.
#pragma once

#include "app/net/asio_setup.h"  // before any Asio header

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/io/line_limit.h"
#include "app/net/line_buffer.h"
#include "app/net/name_lookups.h"
#include "app/transport/byte_stream.h"
#include "app/transport/host_resolver.h"
#include "app/transport/tls_context.h"
#include "app/transport/tls_verdict.h"

namespace orvandel {

class AsyncLineConnection;
struct ConnectionCore;  // what a connection's handlers and handles reach

enum class LineRead {
  kLine,   // a line was read (its line end removed)
  kEnd,    // the stream ended with no bytes left: there is no line
  kError,  // a failure, a time-out, an abort or an over-long line
};

// Who decides how long a connection attempt may hold its place among the conversations: told
// when an attempt has waited `grace` without an answer, asked whether an answered attempt may
// go on, told when the attempt ended without a connection.
class ConnectPacer {
 public:
  virtual ~ConnectPacer() = default;
  // How long an attempt waits for an answer before Waited().
  virtual std::chrono::milliseconds grace() const = 0;
  // The attempt has waited `grace` and is still waiting.
  virtual void Waited() = 0;
  // The attempt was answered. Returns whether the conversation goes on; may wait for it
  // (AsyncLineConnection::AwaitWake) and then false when the connection is aborted meanwhile.
  virtual asio::awaitable<bool> Answered(AsyncLineConnection& connection) = 0;
  // The attempt (every address of the host) ended without a connection.
  virtual void Unanswered() = 0;
};

class AsyncLineConnection {
 public:
  // A reply line longer than this fails the read, as a time-out does.
  static constexpr size_t kMaxLineBytes = ::orvandel::kMaxLineBytes;
  // A status line (a reply's first line) longer than this fails the read as an over-long line
  // does. NNTP allows 512 bytes with the CR LF; four times that leaves room for a server a
  // little out of bounds, while a reply of a mebibyte where a status line belongs is no answer.
  static constexpr size_t kMaxStatusLineBytes = 2048;

  // A thread-safe way to reach a connection from elsewhere: it may already be gone.
  class Handle {
   public:
    Handle() = default;
    // Aborts the connection on its loop, if it still exists. Any thread.
    void Abort() const;
    // Wakes an AwaitWake of the connection on its loop. Any thread.
    void Wake() const;

   private:
    friend class AsyncLineConnection;
    explicit Handle(std::weak_ptr<ConnectionCore> core) : core_(std::move(core)) {}
    std::weak_ptr<ConnectionCore> core_;  // the connection's state, while it lives
  };

  // A connection on `loop` that looks names up through `lookups`; `pacer` (may be null) paces
  // its connection attempt. REQUIRES: all three outlive the connection; constructed on `loop`.
  AsyncLineConnection(asio::io_context& loop, NameLookups& lookups, ConnectPacer* pacer = nullptr);
  // Closes the socket.
  ~AsyncLineConnection();
  AsyncLineConnection(const AsyncLineConnection&) = delete;
  AsyncLineConnection& operator=(const AsyncLineConnection&) = delete;

  Handle handle() const;

  // Looks `host` up and connects to the first address that accepts. The look-up and each
  // address's attempt must end within `timeout_ms` (0 or less: no limit); an attempt that has
  // not been accepted by then has failed, as a refused one has. False when no address accepts,
  // when aborted, and at once, without a look-up, when `host` holds a byte no host name holds.
  // REQUIRES: not connected yet.
  asio::awaitable<bool> Connect(std::string host, uint16_t port, int64_t timeout_ms);

  // Every later read fails when its line is not complete within `ms` milliseconds; 0 waits
  // without limit; a negative value makes every read fail.
  void SetReadTimeout(int64_t ms) { read_timeout_ms_ = ms; }

  // From here on the connection runs inside TLS (implicit TLS), the handshake within the read
  // time-out. The certificate is checked for `server_name` with `context`'s authorities; a
  // fault fails nothing, tls_verdict() says so. False when the handshake fails, times out or is
  // aborted. REQUIRES: connected; nothing read or sent yet; not in TLS already.
  asio::awaitable<bool> StartTls(std::string server_name,
                                 std::shared_ptr<const TlsContext> context = TlsContext::System());
  const std::optional<TlsVerdict>& tls_verdict() const { return tls_verdict_; }

  // Sends `text` followed by CR LF. False on failure or abort.
  asio::awaitable<bool> SendLine(std::string_view text);

  // Reads the next line (kMaxLineBytes at most), into `line`.
  asio::awaitable<LineRead> ReadLine(std::string* line);
  // Reads the next line where a reply's status line is due (kMaxStatusLineBytes at most).
  asio::awaitable<LineRead> ReadStatusLine(std::string* line);
  // Reads the next line (kMaxLineBytes at most) and only counts it: its bytes are not kept.
  asio::awaitable<LineRead> CountLine(LineBuffer::Counted* counted);

  // Makes the wait in hand and every later one fail at once.
  void Abort();
  bool aborted() const;

  // Waits until Handle::Wake() or an abort. Returns false when aborted.
  asio::awaitable<bool> AwaitWake();

  // Closes the socket (a TLS end is sent first, when the connection is sound).
  void Close();

 private:
  enum class Waited { kReady, kTimedOut, kAborted };
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;

  asio::awaitable<LineRead> ReadOfAtMost(size_t longest, std::string* line,
                                         LineBuffer::Counted* counted);
  // Receives more bytes into the buffer, waiting until `deadline` at most; false on the end,
  // a failure, the time-out or an abort.
  asio::awaitable<bool> Fill(Deadline deadline);
  // Waits until the socket is readable (or writable), until `deadline` at most.
  asio::awaitable<Waited> AwaitSocket(bool readable, Deadline deadline);
  // Waits until the loop wakes the connection (a look-up's answer, Wake, Abort) or `deadline`.
  asio::awaitable<Waited> AwaitSignal(Deadline deadline);
  asio::awaitable<std::vector<SocketAddress>> LookUp(const std::string& host, uint16_t port,
                                                     Deadline deadline);
  // Tries one address; true once connected.
  asio::awaitable<bool> Attempt(const SocketAddress& address, Deadline deadline);

  asio::io_context& loop_;
  NameLookups& lookups_;
  ConnectPacer* const pacer_;              // may be null
  std::shared_ptr<ConnectionCore> core_;   // the socket and what its handlers reach
  std::optional<TlsVerdict> tls_verdict_;  // of the StartTls that succeeded
  LineBuffer buffer_;                      // received bytes and the lines cut from them
  int64_t read_timeout_ms_ = 0;  // time a line may take; 0: no limit; negative: reads fail
  bool at_end_ = false;          // the peer closed its side
  // The peer reset the connection (see LineConnection): the reads fail once the bytes sent
  // before the reset are read.
  bool broken_ = false;
  // A command was just sent, so its answer cannot be here yet: wait before receiving. Only then:
  // the loop takes a socket's readiness once (edge-triggered), and readiness it took while no
  // wait was queued (a greeting that came during the connect's last step) would be lost.
  bool wait_first_ = false;
  bool waited_grace_ = false;  // the pacer was told the attempt waits
};

}  // namespace orvandel
