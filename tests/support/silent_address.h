// A loopback address that never answers a connection attempt, as a silent host on the Internet
// does: a listener whose accept queue is full (listen with a backlog of 0, filled by attempts
// nobody accepts), so the kernel drops every further SYN and the client's attempt waits for an
// answer that never comes.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace orvandel::test_support {

class SilentAddress {
 public:
  SilentAddress() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 0);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The first attempt fills the queue; the next ones wait, and keep it full.
    for (int k = 0; k < 3; ++k) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      fillers_.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~SilentAddress() {
    for (const int fd : fillers_)
      ::close(fd);
    ::close(listener_);
  }
  SilentAddress(const SilentAddress&) = delete;
  SilentAddress& operator=(const SilentAddress&) = delete;

  uint16_t port() const { return port_; }

  // Whether an attempt to it is still unanswered after `ms`: the test's premise.
  bool Silent(int ms = 200) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    pollfd ready{fd, POLLOUT, 0};
    const bool silent = ::poll(&ready, 1, ms) == 0;
    ::close(fd);
    return silent;
  }

 private:
  int listener_ = -1;         // the listener nobody accepts on
  uint16_t port_ = 0;         // where it listens
  std::vector<int> fillers_;  // attempts that keep its queue full
};

}  // namespace orvandel::test_support
