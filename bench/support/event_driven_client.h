// The floor any scanner reaches on this machine: the probe's plain conversation (greeting, the
// commands it sends, each answered by one status line, then "list" read to its end) held with N
// loopback servers, w at a time,
// by a minimal event-driven client — a few threads, each an epoll loop over non-blocking
// sockets, with nothing of the program around it (no claims, rows, locks or window). What is
// left above the ideal time is the loopback TCP work of w simultaneous conversations at both
// ends, which no client design removes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/support/timing.h"

namespace orvandel::bench {

namespace event_driven_detail {

// The conversations of one loop thread; every slot holds one conversation at a time and takes
// the next server when its conversation ends.
class ConversationLoop {
 public:
  ConversationLoop(uint16_t port, int servers, std::atomic<int>& next,
                   const std::vector<std::string>& commands)
      : port_(port), servers_(servers), next_(next) {
    for (const std::string& command : commands)
      command_lines_.push_back(command + "\r\n");
  }

  // Holds conversations on `sockets` sockets at a time until no server is left.
  void Run(int sockets) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Conversation> conversations(static_cast<size_t>(sockets));
    int live = 0;
    for (Conversation& conversation : conversations)
      live += Begin(conversation);
    epoll_event events[256];
    while (live > 0) {
      const int ready = ::epoll_wait(epoll_, events, 256, -1);
      for (int k = 0; k < ready; ++k) {
        Conversation& conversation = *static_cast<Conversation*>(events[k].data.ptr);
        if (Advance(conversation))
          continue;
        ::close(conversation.fd);
        live -= 1 - Begin(conversation);
      }
    }
    ::close(epoll_);
  }

 private:
  struct Conversation {
    int fd = -1;          // the connection
    size_t step = 0;      // status lines read: the greeting, then each command's; then the listing
    std::string pending;  // bytes of a line not yet complete
  };

  // Connects the slot to the next server; false when none is left.
  bool Begin(Conversation& conversation) {
    if (next_.fetch_add(1) >= servers_)
      return false;
    conversation = Conversation{};
    conversation.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(conversation.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = &conversation;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, conversation.fd, &event);
    return true;
  }

  // Reads what arrived and answers each whole line; false when the conversation has ended.
  bool Advance(Conversation& conversation) {
    char buffer[4096];
    const ssize_t received = ::recv(conversation.fd, buffer, sizeof buffer, 0);
    if (received <= 0)
      return false;
    conversation.pending.append(buffer, static_cast<size_t>(received));
    size_t start = 0;
    for (size_t lf; (lf = conversation.pending.find('\n', start)) != std::string::npos;
         start = lf + 1) {
      const std::string_view line(conversation.pending.data() + start, lf - start);
      const size_t commands = command_lines_.size();
      if (conversation.step < commands) {
        Send(conversation, command_lines_[conversation.step]);
      } else if (conversation.step == commands) {
        Send(conversation, "list\r\n");
      } else if (line == "." || line == ".\r") {
        return false;
      }
      conversation.step = std::min(conversation.step + 1, commands + 1);
    }
    conversation.pending.erase(0, start);
    return true;
  }

  static void Send(const Conversation& conversation, std::string_view bytes) {
    ::send(conversation.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }

  const uint16_t port_;                     // where every server listens
  const int servers_;                       // servers to converse with, over all loops
  std::atomic<int>& next_;                  // the next server to take, shared by the loops
  std::vector<std::string> command_lines_;  // sent one by one before "list", with CR LF
  int epoll_ = -1;                          // this loop's epoll
};

}  // namespace event_driven_detail

struct EventDrivenFigures {
  double wall = 0;  // seconds from the start of the loops to the end of the last conversation
  double cpu = 0;   // seconds of this process's CPU meanwhile
};

// Holds `servers` conversations on `port`, `connections` at a time, on `threads` epoll loops
// (the connections spread evenly over them), sending `commands` (each answered by one status
// line) before "list".
// REQUIRES: 1 <= threads <= connections.
inline EventDrivenFigures EventDrivenScan(uint16_t port, int servers, int connections, int threads,
                                          const std::vector<std::string>& commands) {
  std::atomic<int> next{0};
  const auto start = Clock::now();
  const double cpu_start = CpuSeconds();
  std::vector<std::thread> loops;
  for (int k = 0; k < threads; ++k) {
    const int sockets = connections / threads + (k < connections % threads ? 1 : 0);
    loops.emplace_back([=, &next] {
      event_driven_detail::ConversationLoop(port, servers, next, commands).Run(sockets);
    });
  }
  for (std::thread& loop : loops)
    loop.join();
  return {std::chrono::duration<double>(Clock::now() - start).count(), CpuSeconds() - cpu_start};
}

}  // namespace orvandel::bench
