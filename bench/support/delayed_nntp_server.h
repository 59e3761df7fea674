// A fake NNTP server for the benchmarks that holds thousands of conversations on one thread:
// every reply (the greeting too) leaves `delay_ms` after the line it answers arrived. Unlike
// the tests' FakeNntpServer it starts no thread per connection and its sockets do not block, so
// the cost of serving does not grow with the number of connections open at once. Plain, or
// inside TLS (implicit TLS: the handshake at once, the greeting `delay_ms` after it).
// One instance is used from one thread only.
//
// The conversation: greeting "200 bench server ready"; "group NAME" gets
// "211 1500 1000 2622 NAME"; "list" gets "215 list follows", three groups and "."; anything else
// "500 what?".
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvandel::bench {

class DelayedNntpServer {
 public:
  // Listens on `port` (0: one the system chooses), plain NNTP, or inside TLS with the settings of
  // `tls` when it is not null. Several servers may share a port: the system then spreads the
  // connections over them, each served by its own thread.
  // REQUIRES: `tls`, when not null, outlives the server.
  DelayedNntpServer(int delay_ms, uint16_t port, SSL_CTX* tls = nullptr)
      : tls_(tls), delay_(std::chrono::milliseconds(delay_ms)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 4096) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    Watch(listen_fd_);
  }
  ~DelayedNntpServer() {
    for (auto& [fd, connection] : connections_)
      ::close(fd);
    ::close(epoll_fd_);
    ::close(listen_fd_);
  }
  DelayedNntpServer(const DelayedNntpServer&) = delete;
  DelayedNntpServer& operator=(const DelayedNntpServer&) = delete;

  uint16_t port() const { return port_; }

  // Serves until `stop_fd` becomes readable (its data is left unread).
  void Run(int stop_fd) {
    Watch(stop_fd);
    epoll_event events[256];
    for (;;) {
      timespec wait{};
      const int ready = ::epoll_pwait2(epoll_fd_, events, 256, WaitTime(&wait), nullptr);
      for (int k = 0; k < ready; ++k) {
        const int fd = events[k].data.fd;
        if (fd == stop_fd) {
          ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, stop_fd, nullptr);
          return;
        }
        if (fd == listen_fd_) {
          AcceptAll();
        } else {
          ReadFrom(fd);
        }
      }
      SendDue();
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  static constexpr char kGreeting[] = "200 bench server ready\r\n";

  struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
  };
  struct Connection {
    uint64_t serial = 0;  // tells this connection from an earlier one on the same socket number
    std::unique_ptr<SSL, SslFree> ssl;  // the server side's TLS state; null for plain NNTP
    bool handshaken = false;            // the TLS handshake completed
    std::string pending;                // received bytes not yet a whole line
  };
  struct Due {
    Clock::time_point when;
    int fd;
    uint64_t serial;
    std::string bytes;
    bool operator>(const Due& other) const { return when > other.when; }
  };

  void Watch(int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event);
  }

  // How long to wait for the next due reply, to the nanosecond (a millisecond timeout would make
  // every reply up to 1 ms late); nullptr when none is due: wait for input.
  const timespec* WaitTime(timespec* wait) const {
    if (due_.empty())
      return nullptr;
    const auto left = std::max(Clock::duration::zero(), due_.top().when - Clock::now());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    wait->tv_sec = static_cast<time_t>(ns / 1000000000);
    wait->tv_nsec = static_cast<long>(ns % 1000000000);
    return wait;
  }

  void AcceptAll() {
    for (;;) {
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0)
        return;
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      Connection& connection = connections_[fd];
      connection = Connection{};
      connection.serial = ++serials_;
      Watch(fd);
      if (tls_ == nullptr) {
        Schedule(fd, kGreeting);
        continue;
      }
      connection.ssl.reset(SSL_new(tls_));
      SSL_set_fd(connection.ssl.get(), fd);
      SSL_set_accept_state(connection.ssl.get());
    }
  }

  void ReadFrom(int fd) {
    Connection& connection = connections_[fd];
    if (connection.ssl) {
      ReadTls(fd, connection);
      return;
    }
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      Drop(fd);
      return;
    }
    Answer(fd, connection, std::string_view(buffer, static_cast<size_t>(n)));
  }

  // The handshake first (the greeting once it is done), then all the data TLS has.
  void ReadTls(int fd, Connection& connection) {
    SSL* ssl = connection.ssl.get();
    if (!connection.handshaken) {
      const int accepted = SSL_accept(ssl);
      if (accepted != 1) {
        DropUnlessWaiting(fd, SSL_get_error(ssl, accepted));
        return;
      }
      connection.handshaken = true;
      Schedule(fd, kGreeting);
    }
    char buffer[4096];
    for (;;) {
      size_t read = 0;
      if (SSL_read_ex(ssl, buffer, sizeof buffer, &read) != 1) {
        DropUnlessWaiting(fd, SSL_get_error(ssl, 0));
        return;
      }
      Answer(fd, connection, std::string_view(buffer, read));
    }
  }

  // Ends the TLS connection on `fd` unless `error` only says it waits for more data.
  void DropUnlessWaiting(int fd, int error) {
    ERR_clear_error();
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
      Drop(fd);
  }

  // Schedules the reply to each whole line `bytes` completes.
  void Answer(int fd, Connection& connection, std::string_view bytes) {
    std::string& pending = connection.pending;
    pending.append(bytes);
    for (size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, lf);
      pending.erase(0, lf + 1);
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      Schedule(fd, ReplyTo(line));
    }
  }

  static std::string ReplyTo(const std::string& line) {
    if (line.rfind("group ", 0) == 0)
      return "211 1500 1000 2622 " + line.substr(6) + "\r\n";
    if (line == "list") {
      return "215 list follows\r\nalt.a 10 1 y\r\nalt.b 10 1 y\r\nalt.c 10 1 y\r\n.\r\n";
    }
    return "500 what?\r\n";
  }

  void Schedule(int fd, std::string bytes) {
    due_.push(Due{Clock::now() + delay_, fd, connections_[fd].serial, std::move(bytes)});
  }

  void SendDue() {
    const auto now = Clock::now();
    while (!due_.empty() && due_.top().when <= now) {
      const Due& due = due_.top();
      const auto found = connections_.find(due.fd);
      if (found != connections_.end() && found->second.serial == due.serial) {
        // Replies are short; a full send buffer cannot happen in this conversation.
        if (SSL* ssl = found->second.ssl.get()) {
          size_t written = 0;
          SSL_write_ex(ssl, due.bytes.data(), due.bytes.size(), &written);
          ERR_clear_error();
        } else {
          ::send(due.fd, due.bytes.data(), due.bytes.size(), MSG_NOSIGNAL);
        }
      }
      due_.pop();
    }
  }

  void Drop(int fd) {
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    connections_.erase(fd);
  }

  SSL_CTX* const tls_;           // the TLS settings and certificate; null for plain NNTP
  const Clock::duration delay_;  // wait before each reply
  int listen_fd_ = -1;           // the listening socket
  int epoll_fd_ = -1;            // watches the listener, the connections and the stop pipe
  uint16_t port_ = 0;            // where it listens
  uint64_t serials_ = 0;         // the last connection serial given
  std::map<int, Connection> connections_;                              // open connections by socket
  std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due_;  // replies not yet sent
};

}  // namespace orvandel::bench
