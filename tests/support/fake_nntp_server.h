// A scripted fake NNTP server on 127.0.0.1 for tests and benchmarks, built on LoopbackServer.
//
// Each accepted connection follows a script: a greeting (any bytes, or none), then one reply per
// command line it receives. Replies can be delayed, can end the conversation (close, reset),
// can stall (send nothing more and keep the connection open until the client goes), can trickle
// in a byte at a time or repeat for ever, and hold any bytes at all: junk, half a reply, a line
// without an end.
//
// The port is chosen by the system. Connection k (counted from 0 in the order accepted) follows
// scripts[k % scripts.size()], so one server can stand for many differently-behaving "servers".
//
// Thread-safe: the accessors may be called while connections run. The destructor ends every
// connection promptly (stalls and delays included) and joins their threads.
#pragma once

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/loopback_server.h"

namespace orvandel::test_support {

// What the server does after sending a reply.
enum class FakeEnd {
  kStay,    // wait for the next command
  kClose,   // close the connection in an orderly way
  kReset,   // close it with a reset
  kStall,   // send nothing more; keep the connection open until the client closes it
  kRepeat,  // send the bytes again and again until the client goes
};

struct FakeReply {
  std::string bytes;  // sent exactly as given (no line end is added)
  FakeEnd end = FakeEnd::kStay;
  int delay_ms = -1;    // wait before sending; -1: the script's reply_delay_ms
  int byte_gap_ms = 0;  // above 0: the bytes from gap_from on go one at a time, this far apart
  size_t gap_from = 0;  // the bytes before this offset go at once
};

// A reply of one line, CR LF added.
inline FakeReply FakeLine(const std::string& text, FakeEnd end = FakeEnd::kStay) {
  return FakeReply{text + "\r\n", end};
}

// A reply of several lines, each followed by CR LF.
inline FakeReply FakeLines(const std::vector<std::string>& lines, FakeEnd end = FakeEnd::kStay) {
  FakeReply reply{{}, end};
  for (const auto& line : lines)
    reply.bytes += line + "\r\n";
  return reply;
}

// A LIST reply: "215 list follows", `count` group lines of the form "group.N 10 1 y", then the end
// line "." when `with_end` holds.
inline FakeReply FakeListing(int count, bool with_end = true, FakeEnd end = FakeEnd::kStay) {
  std::vector<std::string> lines{"215 list follows"};
  for (int i = 0; i < count; ++i)
    lines.push_back("group." + std::to_string(i) + " 10 1 y");
  if (with_end)
    lines.push_back(".");
  return FakeLines(lines, end);
}

// Nothing is sent, and the connection is kept open: a server that never answers.
inline FakeReply FakeSilence() {
  return FakeReply{{}, FakeEnd::kStall};
}

// How one connection behaves. Commands are matched by their first word, in any letter case.
struct NntpScript {
  FakeReply greeting = FakeLine("200 fake news server ready");
  std::map<std::string, FakeReply> groups;  // GROUP reply by newsgroup name (as sent)
  FakeReply unknown_group = FakeLine("411 no such group");
  FakeReply list = FakeListing(3);
  FakeReply help = FakeLines({"100 help text follows", "  group newsgroup", "  list", "."});
  FakeReply date = FakeLine("111 20261222003000");
  FakeReply newgroups = FakeLines({"231 list of new newsgroups follows", "."});
  FakeReply other = FakeLine("500 command not recognized");
  // Consulted first for every command line; a reply it gives wins over the fields above.
  std::function<std::optional<FakeReply>(const std::string& command)> custom;
  int reply_delay_ms = 0;  // default wait before each reply, the greeting included
};

class FakeNntpServer {
 public:
  // REQUIRES: `scripts` is not empty.
  explicit FakeNntpServer(std::vector<NntpScript> scripts)
      : scripts_(std::move(scripts)),
        server_(std::make_unique<LoopbackServer>([this](Peer& peer) { Serve(peer); })) {}
  explicit FakeNntpServer(NntpScript script = {})
      : FakeNntpServer(std::vector<NntpScript>{std::move(script)}) {}
  ~FakeNntpServer() {
    stopping_ = true;
    server_.reset();  // joins every connection thread
  }
  FakeNntpServer(const FakeNntpServer&) = delete;
  FakeNntpServer& operator=(const FakeNntpServer&) = delete;

  uint16_t port() const { return server_->port(); }

  // Connections accepted so far.
  int connections() const { return next_connection_.load(); }
  // Connections whose conversation has not ended yet (the client has not closed its side, or the
  // server side still runs).
  int open_connections() const { return open_.load(); }
  // The most connections that were open at the same time, as this side saw them: a client that
  // closes and at once connects again may briefly count twice.
  int max_open_connections() const { return max_open_.load(); }
  // The most conversations busy at the same time. A conversation is busy from its accept until
  // the server starts its reply to LIST (a probe's last command) or NEWGROUPS (a discovery's
  // last command), or the connection ends, so a client that waits for that reply before
  // connecting again never counts twice.
  int max_busy_conversations() const { return max_busy_.load(); }

  // Bytes sent to clients so far, over every connection.
  int64_t bytes_sent() const { return bytes_sent_.load(); }

  // Every command line received, without its line end, in the order received.
  std::vector<std::string> commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }

  // Waits (without an event loop) until no connection is open or `ms` pass.
  bool WaitAllClosed(int ms = 5000) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (open_.load() != 0) {
      if (std::chrono::steady_clock::now() > until)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  // Counts one for as long as it lives (or until Release), keeping the highest count seen.
  class Count {
   public:
    Count(std::atomic<int>& count, std::atomic<int>& highest) : count_(&count) {
      const int now = ++count;
      int seen = highest.load();
      while (now > seen && !highest.compare_exchange_weak(seen, now)) {
      }
    }
    ~Count() { Release(); }
    Count(const Count&) = delete;
    Count& operator=(const Count&) = delete;
    void Release() {
      if (count_ != nullptr)
        --*count_;
      count_ = nullptr;
    }

   private:
    std::atomic<int>* count_;  // the count raised, until released
  };

  // LIST ends a probe's conversation, NEWGROUPS a discovery's.
  static bool IsLastCommand(const std::string& command) {
    std::string verb = command.substr(0, command.find(' '));
    std::transform(verb.begin(), verb.end(), verb.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return verb == "list" || verb == "newgroups";
  }

  void Serve(Peer& peer) {
    Count open(open_, max_open_);
    Count busy(busy_, max_busy_);
    const int index = next_connection_++;
    const NntpScript& script = scripts_[static_cast<size_t>(index) % scripts_.size()];
    if (!Answer(peer, script, script.greeting))
      return;
    std::string pending;
    std::string command;
    while (ReadCommand(peer, &pending, &command)) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(command);
      }
      if (IsLastCommand(command))
        busy.Release();
      if (!Answer(peer, script, ReplyTo(script, command)))
        return;
    }
  }

  static FakeReply ReplyTo(const NntpScript& script, const std::string& command) {
    if (script.custom) {
      if (auto reply = script.custom(command))
        return *reply;
    }
    const size_t blank = command.find(' ');
    std::string verb = command.substr(0, blank);
    std::transform(verb.begin(), verb.end(), verb.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string argument = blank == std::string::npos ? "" : command.substr(blank + 1);
    if (verb == "group") {
      auto found = script.groups.find(argument);
      return found != script.groups.end() ? found->second : script.unknown_group;
    }
    if (verb == "list")
      return script.list;
    if (verb == "help")
      return script.help;
    if (verb == "date")
      return script.date;
    if (verb == "newgroups")
      return script.newgroups;
    return script.other;
  }

  // Sends `reply` after its delay and carries out its end. Returns whether to go on reading.
  bool Answer(Peer& peer, const NntpScript& script, const FakeReply& reply) {
    const int delay = reply.delay_ms >= 0 ? reply.delay_ms : script.reply_delay_ms;
    if (delay > 0 && !Sleep(delay))
      return false;
    if (!Send(peer, reply))
      return false;
    switch (reply.end) {
      case FakeEnd::kStay:
        return true;
      case FakeEnd::kClose:
        ::shutdown(peer.fd(), SHUT_WR);
        WaitForClientClose(peer);
        return false;
      case FakeEnd::kReset: {
        // A close with a zero linger throws away what the peer has not acknowledged yet, so
        // the reset waits until every byte sent has arrived.
        WaitUntilAcknowledged(peer);
        // A zero linger makes the close that ends the connection send a reset (Peer::Reset's
        // shutdown would send an orderly end first).
        linger hard{1, 0};
        ::setsockopt(peer.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        return false;
      }
      case FakeEnd::kStall:
        WaitForClientClose(peer);
        return false;
      case FakeEnd::kRepeat:
        while (Send(peer, reply)) {
        }
        return false;
    }
    return false;
  }

  // Sends the reply's bytes as it says (at once or a byte at a time). Returns false when the
  // client has gone or the server stops.
  bool Send(Peer& peer, const FakeReply& reply) {
    const std::string_view bytes = reply.bytes;
    if (reply.byte_gap_ms <= 0)
      return SendBytes(peer, bytes);
    const size_t at_once = std::min(reply.gap_from, bytes.size());
    if (!SendBytes(peer, bytes.substr(0, at_once)))
      return false;
    for (const char c : bytes.substr(at_once)) {
      if (!Sleep(reply.byte_gap_ms) || !SendBytes(peer, std::string_view(&c, 1)))
        return false;
    }
    return true;
  }

  // Sends `bytes`, waiting while the client does not read; false when it has gone or the server
  // stops.
  bool SendBytes(Peer& peer, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      if (stopping_)
        return false;
      const ssize_t n =
          ::send(peer.fd(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        pollfd p{peer.fd(), POLLOUT, 0};
        ::poll(&p, 1, 20);
        continue;
      }
      if (n <= 0)
        return false;
      done += static_cast<size_t>(n);
      bytes_sent_ += n;
    }
    return true;
  }

  // Sleeps `ms` unless the server stops first; returns whether it slept the whole time.
  bool Sleep(int ms) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping_) {
      const auto left = until - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero())
        return true;
      std::this_thread::sleep_for(
          std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
    }
    return false;
  }

  // Waits until the peer's side has acknowledged every byte sent, or the server stops.
  void WaitUntilAcknowledged(Peer& peer) const {
    int unacknowledged = 0;
    while (!stopping_ && ::ioctl(peer.fd(), SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Reads and drops bytes until the client closes or resets, or the server stops.
  void WaitForClientClose(Peer& peer) const {
    char buffer[4096];
    while (!stopping_) {
      pollfd p{peer.fd(), POLLIN, 0};
      const int ready = ::poll(&p, 1, 20);
      if (ready < 0)
        return;
      if (ready == 0)
        continue;
      if (::recv(peer.fd(), buffer, sizeof buffer, 0) <= 0)
        return;
    }
  }

  // Reads the next command line (up to LF, CR LF removed) into `command`. Returns false when the
  // client closed or the server stops.
  bool ReadCommand(Peer& peer, std::string* pending, std::string* command) const {
    for (;;) {
      const size_t lf = pending->find('\n');
      if (lf != std::string::npos) {
        size_t end = lf;
        if (end > 0 && (*pending)[end - 1] == '\r')
          --end;
        command->assign(*pending, 0, end);
        pending->erase(0, lf + 1);
        return true;
      }
      if (stopping_)
        return false;
      pollfd p{peer.fd(), POLLIN, 0};
      const int ready = ::poll(&p, 1, 20);
      if (ready < 0)
        return false;
      if (ready == 0)
        continue;
      char buffer[4096];
      const ssize_t n = ::recv(peer.fd(), buffer, sizeof buffer, 0);
      if (n <= 0)
        return false;
      pending->append(buffer, static_cast<size_t>(n));
    }
  }

  const std::vector<NntpScript> scripts_;   // what each connection does, by connection index
  std::atomic<bool> stopping_{false};       // set by the destructor: every connection ends
  std::atomic<int> next_connection_{0};     // index of the next accepted connection
  std::atomic<int> open_{0};                // connections still running
  std::atomic<int> max_open_{0};            // the most that ran at once
  std::atomic<int> busy_{0};                // conversations not yet at their last reply
  std::atomic<int> max_busy_{0};            // the most that were busy at once
  std::atomic<int64_t> bytes_sent_{0};      // bytes sent over every connection
  mutable std::mutex mutex_;                // guards commands_
  std::vector<std::string> commands_;       // command lines received, in order
  std::unique_ptr<LoopbackServer> server_;  // last: its connections use the fields above
};

}  // namespace orvandel::test_support
