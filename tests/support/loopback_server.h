// A TCP server on 127.0.0.1 for tests: each accepted connection runs `handler` on a thread of
// its own with a Peer to read and write. The port is chosen by the system.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace orvandel::test_support {

// One accepted connection, seen from the server side.
class Peer {
 public:
  explicit Peer(int fd) : fd_(fd) {}
  ~Peer() { ::close(fd_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0)
        return;
      done += static_cast<size_t>(n);
    }
  }
  // Reads up to and including the next LF; empty when the client closed or `ms` passed.
  std::string ReadLine(int ms = 5000) {
    std::string line;
    char c;
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0)
        return line;
      if (::recv(fd_, &c, 1, 0) != 1)
        return line;
      line.push_back(c);
      if (c == '\n')
        return line;
    }
  }
  // Waits until the client closes (or `ms` pass); returns whether it closed.
  bool WaitForClose(int ms = 5000) {
    char c;
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0)
        return false;
      ssize_t n = ::recv(fd_, &c, 1, 0);
      if (n <= 0)
        return true;
    }
  }
  // Closes the connection with a reset instead of an orderly end.
  void Reset() {
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::shutdown(fd_, SHUT_RDWR);
  }
  int fd() const { return fd_; }

 private:
  int fd_;  // the accepted socket
};

class LoopbackServer {
 public:
  using Handler = std::function<void(Peer&)>;

  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 512) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~LoopbackServer() {
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    acceptor_.join();
    std::list<std::thread> sessions;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      sessions.swap(sessions_);
    }
    for (auto& session : sessions)
      session.join();
    ::close(listen_fd_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t port() const { return port_; }
  int accepted() const { return accepted_.load(); }
  bool stopping() const { return stopping_.load(); }

 private:
  void AcceptLoop() {
    while (!stopping_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0)
        continue;
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0)
        continue;
      ++accepted_;
      std::lock_guard<std::mutex> lock(mutex_);
      sessions_.emplace_back([this, fd] {
        Peer peer(fd);
        handler_(peer);
      });
    }
  }

  Handler handler_;                    // what each connection runs
  int listen_fd_ = -1;                 // the listening socket
  uint16_t port_ = 0;                  // where it listens
  std::atomic<bool> stopping_{false};  // set by the destructor
  std::atomic<int> accepted_{0};       // connections accepted so far
  std::mutex mutex_;                   // guards sessions_
  std::list<std::thread> sessions_;    // one per accepted connection
  std::thread acceptor_;               // runs AcceptLoop
};

}  // namespace orvandel::test_support
