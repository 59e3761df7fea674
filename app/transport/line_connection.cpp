#include "app/transport/line_connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "app/io/host_name.h"
#include "app/io/line_ends.h"
#include "app/transport/connect_result.h"
#include "app/transport/socket_stream.h"
#include "app/transport/tls_stream.h"

namespace orvandel {

namespace {

constexpr size_t kRecvChunk = 16 * 1024;

using Clock = std::chrono::steady_clock;

// About 35 years: a longer time-out is waited as this, which keeps the deadline in the clock's
// range.
constexpr int64_t kLongestWaitMs = int64_t{1} << 40;

// Waits for a non-blocking connect on `fd` to end, or for `wake` to be signalled (an abort).
// A shutdown would not stop an attempt that has not started yet, so the abort also wakes this
// wait.
Connected AwaitConnect(int fd, int wake) {
  pollfd fds[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
  for (;;) {
    const int rc = ::poll(fds, wake >= 0 ? 2 : 1, -1);
    if (rc < 0 && errno == EINTR)
      continue;
    if (rc < 0 || (fds[1].revents & POLLIN) != 0)
      return Connected::kNo;
    if (fds[0].revents != 0)
      return ConnectResult(fd);
  }
}

// Sends block (commands are short); reads wait in poll, bounded by the line's time-out.
bool SetBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// When a wait of `timeout_ms` (a read time-out) started now ends; none for 0 (no limit).
std::optional<Clock::time_point> DeadlineAfter(int64_t timeout_ms) {
  if (timeout_ms <= 0)
    return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(std::min(timeout_ms, kLongestWaitMs));
}

// Milliseconds for poll until `deadline` (rounded up), -1 without one; 0 once it has passed.
int PollWaitMs(const std::optional<Clock::time_point>& deadline) {
  if (!deadline)
    return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT_MAX));
}

}  // namespace

LineConnection::LineConnection() : LineConnection(SystemResolve) {}

LineConnection::LineConnection(Resolver resolver) : resolver_(std::move(resolver)) {}

bool LineConnection::Connect(const std::string& host, uint16_t port) {
  {
    MutexLock lock(mutex_);
    if (aborted_)
      return false;
    if (!wake_.valid())
      wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  }
  // An entry no host can be named by (a NUL would cut it short for the lookup) is not looked up.
  if (!CouldNameAHost(host))
    return false;
  // The name lookup cannot be cut short; an abort during it is noticed right after.
  const std::vector<SocketAddress> addresses = resolver_(host, port);
  for (const SocketAddress& address : addresses) {
    int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
      continue;
    {
      MutexLock lock(mutex_);
      if (aborted_) {
        ::close(fd);
        return false;
      }
      fd_.reset(fd);
    }
    Connected connected = Connected::kYes;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0)
      connected = errno == EINPROGRESS ? AwaitConnect(fd, wake_.get()) : Connected::kNo;
    if (connected != Connected::kNo && !aborted() && SetBlocking(fd)) {
      // Looking at the error took it: the reads report the reset once the data is read.
      broken_ = connected == Connected::kThenReset;
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      stream_ = std::make_unique<SocketStream>(fd);
      return true;
    }
    MutexLock lock(mutex_);
    fd_.reset();
    if (aborted_)
      return false;
  }
  return false;
}

void LineConnection::SetReadTimeout(int64_t ms) {
  read_timeout_ms_ = ms;
}

bool LineConnection::SendLine(std::string_view text) {
  std::string wire;
  wire.reserve(text.size() + 2);
  wire.append(text);
  wire.append("\r\n");
  size_t done = 0;
  while (done < wire.size()) {
    if (aborted() || !stream_)
      return false;
    const ByteStream::Result sent = stream_->Send(wire.data() + done, wire.size() - done);
    using Status = ByteStream::Status;
    if (sent.status == Status::kBytes) {
      done += sent.bytes;
      continue;
    }
    // Commands are short: sending waits without a time-out, as a blocking socket's send does.
    if (sent.status == Status::kWantRead || sent.status == Status::kWantWrite) {
      if (!AwaitSocket(sent.status == Status::kWantRead ? POLLIN : POLLOUT, std::nullopt))
        return false;
      continue;
    }
    if (sent.status == Status::kBroken)
      broken_ = true;  // the send took the reset's error: the reads must still fail
    return false;
  }
  return true;
}

bool LineConnection::AwaitSocket(short events, const std::optional<Clock::time_point>& deadline) {
  const int wait_ms = PollWaitMs(deadline);
  if (wait_ms == 0)
    return false;
  pollfd ready{fd_.get(), events, 0};
  return ::poll(&ready, 1, wait_ms) >= 0 || errno == EINTR;
}

bool LineConnection::StartTls(const std::string& server_name,
                              std::shared_ptr<const TlsContext> context) {
  if (!stream_ || tls_verdict_ || !context || read_timeout_ms_ < 0 || aborted())
    return false;
  const int flags = ::fcntl(fd_.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd_.get(), F_SETFL, flags | O_NONBLOCK) != 0)
    return false;
  auto tls = std::make_unique<TlsStream>(std::move(context), fd_.get(), server_name);
  const std::optional<Clock::time_point> deadline = DeadlineAfter(read_timeout_ms_);
  for (;;) {
    if (aborted() || !tls->valid())
      return false;
    const ByteStream::Result step = tls->Handshake();
    if (step.status == ByteStream::Status::kBytes)
      break;
    if (step.status != ByteStream::Status::kWantRead &&
        step.status != ByteStream::Status::kWantWrite)
      return false;
    if (!AwaitSocket(step.status == ByteStream::Status::kWantRead ? POLLIN : POLLOUT, deadline))
      return false;
  }
  tls_verdict_ = tls->Verdict();
  stream_ = std::move(tls);
  return true;
}

bool LineConnection::FillBuffer(const std::optional<Clock::time_point>& deadline) {
  if (at_end_ || read_timeout_ms_ < 0 || !stream_)
    return false;
  if (buffer_pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + buffer_pos_, buffer_end_ - buffer_pos_);
    buffer_end_ -= buffer_pos_;
    buffer_pos_ = 0;
  }
  // Storage only grows, so a receive does not pay for clearing its space again.
  if (buffer_.size() - buffer_end_ < kRecvChunk)
    buffer_.resize(buffer_end_ + kRecvChunk);
  using Status = ByteStream::Status;
  short events = POLLIN;  // what the stream waits for; TLS may need to send to go on reading
  for (;;) {
    if (aborted())
      break;
    const int wait_ms = PollWaitMs(deadline);
    if (wait_ms == 0)
      break;  // the line's time is up
    if (!stream_->HasBuffered()) {
      pollfd ready{fd_.get(), events, 0};
      const int polled = ::poll(&ready, 1, wait_ms);
      if (polled < 0 && errno != EINTR)
        break;
      if (polled <= 0)
        continue;  // interrupted, or woken at the deadline: looked at again above
    }
    const ByteStream::Result received =
        stream_->Receive(buffer_.data() + buffer_end_, buffer_.size() - buffer_end_);
    if (received.status == Status::kWantRead || received.status == Status::kWantWrite) {
      events = received.status == Status::kWantRead ? POLLIN : POLLOUT;
      continue;
    }
    if (received.status == Status::kBytes && !aborted()) {
      buffer_end_ += received.bytes;
      return true;
    }
    if (received.status == Status::kBroken)
      broken_ = true;  // a reset: later receives would report an end, as its error is taken
    if (received.status == Status::kEnd && !aborted() && !broken_)
      at_end_ = true;
    break;  // end, reset, or an abort's shutdown
  }
  if (aborted())
    at_end_ = false;
  return false;
}

LineConnection::Read LineConnection::ReadLine(std::string* line) {
  return ReadLineOfAtMost(kMaxLineBytes, line);
}

LineConnection::Read LineConnection::ReadStatusLine(std::string* line) {
  return ReadLineOfAtMost(kMaxStatusLineBytes, line);
}

LineConnection::Read LineConnection::ReadLineOfAtMost(size_t longest, std::string* line) {
  line->clear();
  if (overlong_)
    return Read::kError;
  // The time-out bounds the whole line, so a server that sends a byte now and then still fails.
  const std::optional<Clock::time_point> deadline = DeadlineAfter(read_timeout_ms_);
  size_t scan_from = buffer_pos_;
  for (;;) {
    if (skip_lf_ && buffer_pos_ < buffer_end_) {
      skip_lf_ = false;
      if (buffer_[buffer_pos_] == '\n')
        ++buffer_pos_;
      scan_from = buffer_pos_;
    }
    const std::string_view received(buffer_.data(), buffer_end_);
    const size_t end = FindLineEnd(received, scan_from);
    if (end != std::string_view::npos) {
      // However the bytes came in, a line over the limit fails.
      if (end - buffer_pos_ > longest) {
        overlong_ = true;
        return Read::kError;
      }
      line->assign(buffer_, buffer_pos_, end - buffer_pos_);
      const LineEnd line_end = PassLineEnd(received, end);
      buffer_pos_ = line_end.next;
      skip_lf_ = line_end.may_continue;
      return Read::kLine;
    }
    if (buffer_end_ - buffer_pos_ > longest) {
      overlong_ = true;
      return Read::kError;
    }
    scan_from = buffer_end_ - buffer_pos_;  // offsets shift when FillBuffer compacts
    if (!FillBuffer(deadline)) {
      if (!at_end_)
        return Read::kError;
      if (buffer_pos_ == buffer_end_)
        return Read::kEnd;
      line->assign(buffer_, buffer_pos_, buffer_end_ - buffer_pos_);
      buffer_pos_ = buffer_end_;
      return Read::kLine;
    }
    scan_from += buffer_pos_;
  }
}

void LineConnection::Abort() {
  MutexLock lock(mutex_);
  aborted_ = true;
  // shutdown (not close) wakes a recv blocked on another thread at once; the eventfd wakes a
  // connection attempt, which a shutdown cannot stop.
  if (fd_.valid())
    ::shutdown(fd_.get(), SHUT_RDWR);
  if (wake_.valid()) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_.get(), &one, sizeof one);
  }
}

bool LineConnection::aborted() const {
  MutexLock lock(mutex_);
  return aborted_;
}

void LineConnection::Close() {
  stream_.reset();
  MutexLock lock(mutex_);
  fd_.reset();
}

}  // namespace orvandel
