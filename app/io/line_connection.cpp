#include "app/io/line_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace orvandel {

namespace {

constexpr size_t kRecvChunk = 16 * 1024;

struct AddrInfoDeleter {
  void operator()(addrinfo* info) const { ::freeaddrinfo(info); }
};

// Waits for a non-blocking connect on `fd` to end, or for `wake` to be signalled (an abort).
// Returns whether the connection was made. A shutdown would not stop an attempt that has not
// started yet, so the abort also wakes this wait.
bool AwaitConnect(int fd, int wake) {
  pollfd fds[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
  for (;;) {
    const int rc = ::poll(fds, wake >= 0 ? 2 : 1, -1);
    if (rc < 0 && errno == EINTR)
      continue;
    if (rc < 0 || (fds[1].revents & POLLIN) != 0)
      return false;
    if (fds[0].revents != 0) {
      int error = 0;
      socklen_t length = sizeof error;
      return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
  }
}

// Reads and time-outs after the connect are blocking with SO_RCVTIMEO.
bool SetBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

bool LineConnection::Connect(const std::string& host, uint16_t port) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (aborted_)
      return false;
    if (!wake_.valid())
      wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* raw = nullptr;
  const std::string service = std::to_string(port);
  // The name lookup cannot be cut short; an abort during it is noticed right after.
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &raw) != 0)
    return false;
  std::unique_ptr<addrinfo, AddrInfoDeleter> infos(raw);
  for (addrinfo* info = infos.get(); info != nullptr; info = info->ai_next) {
    int fd = ::socket(info->ai_family, info->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                      info->ai_protocol);
    if (fd < 0)
      continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (aborted_) {
        ::close(fd);
        return false;
      }
      fd_.reset(fd);
    }
    const bool connected = ::connect(fd, info->ai_addr, info->ai_addrlen) == 0 ||
                           (errno == EINPROGRESS && AwaitConnect(fd, wake_.get()));
    if (connected && !aborted() && SetBlocking(fd)) {
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    fd_.reset();
    if (aborted_)
      return false;
  }
  return false;
}

void LineConnection::SetReadTimeout(int64_t ms) {
  reads_fail_ = ms < 0;
  if (ms < 0)
    return;
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_.valid())
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

bool LineConnection::SendLine(std::string_view text) {
  std::string wire;
  wire.reserve(text.size() + 2);
  wire.append(text);
  wire.append("\r\n");
  size_t done = 0;
  while (done < wire.size()) {
    if (aborted() || !fd_.valid())
      return false;
    ssize_t n = ::send(fd_.get(), wire.data() + done, wire.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool LineConnection::FillBuffer() {
  if (at_end_ || reads_fail_ || !fd_.valid())
    return false;
  if (buffer_pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + buffer_pos_, buffer_end_ - buffer_pos_);
    buffer_end_ -= buffer_pos_;
    buffer_pos_ = 0;
  }
  // Storage only grows, so a receive does not pay for clearing its space again.
  if (buffer_.size() - buffer_end_ < kRecvChunk)
    buffer_.resize(buffer_end_ + kRecvChunk);
  for (;;) {
    if (aborted())
      break;
    ssize_t n = ::recv(fd_.get(), buffer_.data() + buffer_end_, buffer_.size() - buffer_end_, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n > 0 && !aborted()) {
      buffer_end_ += static_cast<size_t>(n);
      return true;
    }
    if (n == 0 && !aborted())
      at_end_ = true;
    break;  // end, time-out (EAGAIN), reset, or an abort's shutdown
  }
  if (aborted())
    at_end_ = false;
  return false;
}

LineConnection::Read LineConnection::ReadLine(std::string* line) {
  line->clear();
  size_t scan_from = buffer_pos_;
  for (;;) {
    if (skip_lf_ && buffer_pos_ < buffer_end_) {
      skip_lf_ = false;
      if (buffer_[buffer_pos_] == '\n')
        ++buffer_pos_;
      scan_from = buffer_pos_;
    }
    for (size_t i = scan_from; i < buffer_end_; ++i) {
      const char c = buffer_[i];
      if (c != '\n' && c != '\r')
        continue;
      line->assign(buffer_, buffer_pos_, i - buffer_pos_);
      buffer_pos_ = i + 1;
      if (c == '\r') {
        if (buffer_pos_ < buffer_end_) {
          if (buffer_[buffer_pos_] == '\n')
            ++buffer_pos_;
        } else {
          skip_lf_ = true;
        }
      }
      return Read::kLine;
    }
    if (buffer_end_ - buffer_pos_ > kMaxLineBytes)
      return Read::kError;
    scan_from = buffer_end_ - buffer_pos_;  // offsets shift when FillBuffer compacts
    if (!FillBuffer()) {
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
  std::lock_guard<std::mutex> lock(mutex_);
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
  std::lock_guard<std::mutex> lock(mutex_);
  return aborted_;
}

void LineConnection::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  fd_.reset();
}

}  // namespace orvandel
