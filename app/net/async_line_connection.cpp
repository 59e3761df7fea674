#include "app/net/async_line_connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <cerrno>

#include "app/io/host_name.h"
#include "app/transport/connect_result.h"
#include "app/transport/socket_stream.h"
#include "app/transport/tls_stream.h"

namespace orvandel {

using Clock = std::chrono::steady_clock;

// The socket and the timers of one connection, shared with the handlers of its timers and with
// its handles, so that a handler that runs after the connection went finds nothing to touch.
// Loop thread only.
struct ConnectionCore {
  explicit ConnectionCore(asio::io_context& loop)
      : loop(loop), deadline_timer(loop), signal_timer(loop), grace_timer(loop) {}

  asio::io_context& loop;
  std::optional<asio::posix::stream_descriptor> socket;  // owns the socket, once made
  // The bytes the lines are read from and sent to: the socket, or TLS over it. Declared after
  // the socket, so it goes (a TLS end is sent) before the socket is closed.
  std::unique_ptr<ByteStream> stream;
  asio::steady_timer deadline_timer;     // ends a socket wait at its deadline
  asio::steady_timer signal_timer;       // ends a wait for a look-up's answer or a wake
  asio::steady_timer grace_timer;        // tells the pacer an attempt has waited
  uint64_t deadline_arm = 0;             // which arming of deadline_timer is current
  bool timed_out = false;                // the current socket wait passed its deadline
  bool aborted = false;                  // Abort() was called
  bool woken = false;                    // Wake() came since the last AwaitWake
  uint64_t lookup = 0;                   // which look-up is current
  bool looked_up = false;                // the current look-up has answered
  std::vector<SocketAddress> addresses;  // its answer

  void Abort() {
    aborted = true;
    if (socket)
      socket->cancel();
    deadline_timer.cancel();
    signal_timer.cancel();
    grace_timer.cancel();
  }
};

namespace {

// About 35 years: a longer time-out is waited as this, which keeps the deadline in the clock's
// range.
constexpr int64_t kLongestWaitMs = int64_t{1} << 40;

std::optional<Clock::time_point> DeadlineAfter(int64_t timeout_ms) {
  if (timeout_ms <= 0)
    return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(std::min(timeout_ms, kLongestWaitMs));
}

bool Passed(const std::optional<Clock::time_point>& deadline) {
  return deadline && Clock::now() >= *deadline;
}

}  // namespace

void AsyncLineConnection::Handle::Abort() const {
  std::shared_ptr<ConnectionCore> core = core_.lock();
  if (!core)
    return;
  asio::post(core->loop, [weak = core_] {
    if (std::shared_ptr<ConnectionCore> alive = weak.lock())
      alive->Abort();
  });
}

void AsyncLineConnection::Handle::Wake() const {
  std::shared_ptr<ConnectionCore> core = core_.lock();
  if (!core)
    return;
  asio::post(core->loop, [weak = core_] {
    if (std::shared_ptr<ConnectionCore> alive = weak.lock()) {
      alive->woken = true;
      alive->signal_timer.cancel();
    }
  });
}

AsyncLineConnection::AsyncLineConnection(asio::io_context& loop, NameLookups& lookups,
                                         ConnectPacer* pacer)
    : loop_(loop),
      lookups_(lookups),
      pacer_(pacer),
      core_(std::make_shared<ConnectionCore>(loop)) {}

AsyncLineConnection::~AsyncLineConnection() {
  Close();
}

AsyncLineConnection::Handle AsyncLineConnection::handle() const {
  return Handle(core_);
}

void AsyncLineConnection::Abort() {
  core_->Abort();
}

bool AsyncLineConnection::aborted() const {
  return core_->aborted;
}

void AsyncLineConnection::Close() {
  core_->stream.reset();
  core_->socket.reset();
  core_->deadline_timer.cancel();
  core_->signal_timer.cancel();
  core_->grace_timer.cancel();
}

asio::awaitable<AsyncLineConnection::Waited> AsyncLineConnection::AwaitSocket(bool readable,
                                                                              Deadline deadline) {
  ConnectionCore& core = *core_;
  if (core.aborted || !core.socket)
    co_return Waited::kAborted;
  if (Passed(deadline))
    co_return Waited::kTimedOut;
  core.timed_out = false;
  const uint64_t arm = ++core.deadline_arm;
  if (deadline) {
    core.deadline_timer.expires_at(*deadline);
    core.deadline_timer.async_wait([core = core_, arm](const asio::error_code& error) {
      if (error || arm != core->deadline_arm || !core->socket)
        return;
      core->timed_out = true;
      core->socket->cancel();
    });
  }
  asio::error_code error;
  co_await core.socket->async_wait(
      readable ? asio::posix::descriptor_base::wait_read : asio::posix::descriptor_base::wait_write,
      asio::redirect_error(asio::use_awaitable, error));
  ++core.deadline_arm;  // a handler of this arming that is already due does nothing
  if (deadline)
    core.deadline_timer.cancel();
  if (core.aborted)
    co_return Waited::kAborted;
  if (core.timed_out || Passed(deadline))
    co_return Waited::kTimedOut;
  co_return Waited::kReady;
}

asio::awaitable<AsyncLineConnection::Waited> AsyncLineConnection::AwaitSignal(Deadline deadline) {
  ConnectionCore& core = *core_;
  if (core.aborted)
    co_return Waited::kAborted;
  if (deadline)
    core.signal_timer.expires_at(*deadline);
  else
    core.signal_timer.expires_at(Clock::time_point::max());
  asio::error_code error;
  co_await core.signal_timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
  if (core.aborted)
    co_return Waited::kAborted;
  co_return error ? Waited::kReady : Waited::kTimedOut;
}

asio::awaitable<bool> AsyncLineConnection::AwaitWake() {
  ConnectionCore& core = *core_;
  while (!core.woken) {
    if (co_await AwaitSignal(std::nullopt) == Waited::kAborted)
      co_return false;
  }
  core.woken = false;
  co_return !core.aborted;
}

asio::awaitable<std::vector<SocketAddress>> AsyncLineConnection::LookUp(const std::string& host,
                                                                        uint16_t port,
                                                                        Deadline deadline) {
  ConnectionCore& core = *core_;
  const uint64_t lookup = ++core.lookup;
  core.looked_up = false;
  core.addresses.clear();
  lookups_.Lookup(
      host, port, loop_.get_executor(),
      [weak = std::weak_ptr<ConnectionCore>(core_), lookup](std::vector<SocketAddress> addresses) {
        std::shared_ptr<ConnectionCore> alive = weak.lock();
        if (!alive || alive->lookup != lookup)
          return;
        alive->addresses = std::move(addresses);
        alive->looked_up = true;
        alive->signal_timer.cancel();
      });
  // The look-up itself cannot be cut short; an abort or the time-out stops the wait for it.
  while (!core.looked_up) {
    if (co_await AwaitSignal(deadline) != Waited::kReady) {
      ++core.lookup;  // its answer, when it comes, is dropped
      co_return std::vector<SocketAddress>{};
    }
  }
  co_return std::move(core.addresses);
}

asio::awaitable<bool> AsyncLineConnection::Attempt(const SocketAddress& address,
                                                   Deadline deadline) {
  ConnectionCore& core = *core_;
  const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
    co_return false;
  core.socket.emplace(loop_, fd);
  Connected connected = Connected::kYes;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
    connected = Connected::kNo;
    if (errno == EINPROGRESS) {
      const Waited waited = co_await AwaitSocket(false, deadline);
      if (waited == Waited::kReady)
        connected = ConnectResult(fd);
    }
  }
  if (connected == Connected::kNo || core.aborted) {
    core.socket.reset();
    co_return false;
  }
  // Looking at the error took it: the reads report the reset once the data is read.
  broken_ = connected == Connected::kThenReset;
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  core.stream = std::make_unique<SocketStream>(fd);
  co_return true;
}

asio::awaitable<bool> AsyncLineConnection::Connect(std::string host, uint16_t port,
                                                   int64_t timeout_ms) {
  ConnectionCore& core = *core_;
  if (core.aborted)
    co_return false;
  // An entry no host can be named by (a NUL would cut it short for the look-up) is not looked
  // up.
  if (!CouldNameAHost(host))
    co_return false;
  const std::vector<SocketAddress> addresses =
      co_await LookUp(host, port, DeadlineAfter(timeout_ms));
  if (pacer_ != nullptr && !core.aborted) {
    // The pacer hears once when the attempt has waited its grace without an answer.
    core.grace_timer.expires_after(pacer_->grace());
    core.grace_timer.async_wait([this, core = core_](const asio::error_code& error) {
      if (error || core->aborted || core->stream || !core->socket)
        return;
      waited_grace_ = true;
      pacer_->Waited();
    });
  }
  bool connected = false;
  for (const SocketAddress& address : addresses) {
    if (core.aborted)
      break;
    if (co_await Attempt(address, DeadlineAfter(timeout_ms))) {
      connected = true;
      break;
    }
  }
  core.grace_timer.cancel();
  if (!waited_grace_)
    co_return connected;
  waited_grace_ = false;
  if (!connected) {
    pacer_->Unanswered();
    co_return false;
  }
  if (!co_await pacer_->Answered(*this)) {
    Close();
    co_return false;
  }
  co_return true;
}

asio::awaitable<bool> AsyncLineConnection::StartTls(std::string server_name,
                                                    std::shared_ptr<const TlsContext> context) {
  ConnectionCore& core = *core_;
  if (!core.stream || tls_verdict_ || !context || read_timeout_ms_ < 0 || core.aborted)
    co_return false;
  auto tls =
      std::make_unique<TlsStream>(std::move(context), core.socket->native_handle(), server_name);
  const Deadline deadline = DeadlineAfter(read_timeout_ms_);
  using Status = ByteStream::Status;
  for (;;) {
    if (core.aborted || !tls->valid())
      co_return false;
    const ByteStream::Result step = tls->Handshake();
    if (step.status == Status::kBytes)
      break;
    if (step.status != Status::kWantRead && step.status != Status::kWantWrite)
      co_return false;
    if (co_await AwaitSocket(step.status == Status::kWantRead, deadline) != Waited::kReady)
      co_return false;
  }
  tls_verdict_ = tls->Verdict();
  core.stream = std::move(tls);
  co_return true;
}

asio::awaitable<bool> AsyncLineConnection::SendLine(std::string_view text) {
  ConnectionCore& core = *core_;
  std::string wire;
  wire.reserve(text.size() + 2);
  wire.append(text);
  wire.append("\r\n");
  using Status = ByteStream::Status;
  size_t done = 0;
  while (done < wire.size()) {
    if (core.aborted || !core.stream)
      co_return false;
    const ByteStream::Result sent = core.stream->Send(wire.data() + done, wire.size() - done);
    if (sent.status == Status::kBytes) {
      done += sent.bytes;
      continue;
    }
    // Commands are short: sending waits without a time-out, as a blocking socket's send does.
    if (sent.status == Status::kWantRead || sent.status == Status::kWantWrite) {
      if (co_await AwaitSocket(sent.status == Status::kWantRead, std::nullopt) != Waited::kReady)
        co_return false;
      continue;
    }
    if (sent.status == Status::kBroken)
      broken_ = true;  // the send took the reset's error: the reads must still fail
    co_return false;
  }
  wait_first_ = true;  // the answer cannot be here yet
  co_return true;
}

asio::awaitable<bool> AsyncLineConnection::Fill(Deadline deadline) {
  ConnectionCore& core = *core_;
  if (at_end_ || read_timeout_ms_ < 0 || !core.stream || core.aborted)
    co_return false;
  const std::span<char> space = buffer_.Space();
  using Status = ByteStream::Status;
  bool readable = true;  // what the stream waits for: TLS may need to send to go on reading
  for (;;) {
    if (wait_first_ && !core.stream->HasBuffered()) {
      if (co_await AwaitSocket(readable, deadline) != Waited::kReady)
        break;
    }
    wait_first_ = false;
    if (core.aborted)
      break;
    const ByteStream::Result received = core.stream->Receive(space.data(), space.size());
    if (received.status == Status::kWantRead || received.status == Status::kWantWrite) {
      readable = received.status == Status::kWantRead;
      wait_first_ = true;
      continue;
    }
    if (received.status == Status::kBytes) {
      buffer_.Received(received.bytes);
      co_return true;
    }
    if (received.status == Status::kBroken)
      broken_ = true;  // a reset: later receives would report an end, as its error is taken
    if (received.status == Status::kEnd && !broken_)
      at_end_ = true;
    break;
  }
  co_return false;
}

asio::awaitable<LineRead> AsyncLineConnection::ReadOfAtMost(size_t longest, std::string* line,
                                                            LineBuffer::Counted* counted) {
  // The time-out bounds the whole line, so a server that sends a byte now and then still fails.
  const Deadline deadline = DeadlineAfter(read_timeout_ms_);
  for (;;) {
    const LineBuffer::Take take =
        line != nullptr ? buffer_.TakeLine(longest, line) : buffer_.CountLine(longest, counted);
    if (take == LineBuffer::Take::kLine)
      co_return LineRead::kLine;
    if (take == LineBuffer::Take::kOverlong)
      co_return LineRead::kError;
    if (!co_await Fill(deadline)) {
      if (!at_end_ || core_->aborted)
        co_return LineRead::kError;
      const bool last = line != nullptr ? buffer_.TakeLast(line) : buffer_.CountLast(counted);
      co_return last ? LineRead::kLine : LineRead::kEnd;
    }
  }
}

asio::awaitable<LineRead> AsyncLineConnection::ReadLine(std::string* line) {
  return ReadOfAtMost(kMaxLineBytes, line, nullptr);
}

asio::awaitable<LineRead> AsyncLineConnection::ReadStatusLine(std::string* line) {
  return ReadOfAtMost(kMaxStatusLineBytes, line, nullptr);
}

asio::awaitable<LineRead> AsyncLineConnection::CountLine(LineBuffer::Counted* counted) {
  return ReadOfAtMost(kMaxLineBytes, nullptr, counted);
}

}  // namespace orvandel
