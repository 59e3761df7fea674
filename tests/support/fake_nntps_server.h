// A scripted news server on 127.0.0.1 that speaks only inside TLS (implicit TLS): the handshake
// with a certificate of test_certificates.h, then the greeting and answers to the commands a
// probe and the discovery send. Or one whose handshake goes wrong: never answered (a blocked
// handshake must end on a time-out or a "Stop"), answered with bytes that are no TLS, or cut off
// with a reset.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "tests/support/loopback_server.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tls_peer.h"

namespace orvandel::test_support {

enum class FakeHandshake {
  kComplete,  // the server's half of the handshake, then the script
  kStall,     // take the connection, say nothing, until the client goes
  kJunk,      // answer the client's hello with a line of text
  kReset,     // read the client's hello, then reset the connection
};

struct NntpsScript {
  std::string greeting = "200 tls news ready";
  std::map<std::string, std::string> groups;   // GROUP reply line by newsgroup name
  std::map<std::string, std::string> replies;  // reply line by whole command, asked first
  std::string listing = "215 list follows\r\nalt.test 10 1 y\r\n.\r\n";
  int listing_delay_ms = 0;  // waited before the listing is sent
  std::string new_groups = "231 new newsgroups follow\r\nalt.tls.new 3 1 y\r\n.\r\n";
  FakeHandshake handshake = FakeHandshake::kComplete;
};

class FakeNntpsServer {
 public:
  // Presents `certificate` (self-signed unless given).
  explicit FakeNntpsServer(NntpsScript script, const KeyAndCertificate& certificate = SelfSigned())
      : script_(std::move(script)),
        context_(MakeServerContext(certificate)),
        server_([this](Peer& peer) { Serve(peer); }) {}
  FakeNntpsServer(const FakeNntpsServer&) = delete;
  FakeNntpsServer& operator=(const FakeNntpsServer&) = delete;

  uint16_t port() const { return server_.port(); }
  // Connections taken.
  int accepted() const { return accepted_.load(); }
  // Connections whose handshake completed.
  int handshakes() const { return handshakes_.load(); }
  // Connections whose client went (the stalled ones included).
  int ended() const { return ended_.load(); }

  static const KeyAndCertificate& SelfSigned() {
    static const KeyAndCertificate made = MakeCertificate({});
    return made;
  }

 private:
  void Serve(Peer& peer) {
    struct Ended {
      std::atomic<int>& count;
      ~Ended() { ++count; }
    } ended{ended_};
    ++accepted_;
    switch (script_.handshake) {
      case FakeHandshake::kComplete:
        break;
      case FakeHandshake::kStall:
        peer.WaitForClose(60000);
        return;
      case FakeHandshake::kJunk:
        peer.ReadLine(200);
        peer.Send("200 plain news server ready\r\n");
        peer.WaitForClose();
        return;
      case FakeHandshake::kReset:
        peer.ReadLine(200);
        peer.Reset();
        return;
    }
    TlsPeer tls(peer, context_.get());
    if (!tls.Accept())
      return;
    ++handshakes_;
    tls.Send(script_.greeting + "\r\n");
    for (;;) {
      std::string command = tls.ReadLine(10000);
      if (command.empty())
        return;
      while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
        command.pop_back();
      tls.Send(Reply(command));
      if (command == "quit")
        return;
    }
  }

  std::string Reply(const std::string& command) const {
    if (const auto given = script_.replies.find(command); given != script_.replies.end())
      return given->second + "\r\n";
    if (command.rfind("group ", 0) == 0) {
      const auto found = script_.groups.find(command.substr(6));
      return (found != script_.groups.end() ? found->second : "411 no such group") + "\r\n";
    }
    if (command == "list") {
      std::this_thread::sleep_for(std::chrono::milliseconds(script_.listing_delay_ms));
      return script_.listing;
    }
    if (command == "help")
      return "100 help text follows\r\n  date\r\n  newgroups yyyymmdd hhmmss [GMT]\r\n.\r\n";
    if (command == "date")
      return "111 20261222003000\r\n";
    if (command.rfind("newgroups ", 0) == 0)
      return script_.new_groups;
    return "500 command not recognized\r\n";
  }

  const NntpsScript script_;
  const ServerContext context_;  // the server's TLS settings and certificate
  std::atomic<int> accepted_{0};
  std::atomic<int> handshakes_{0};
  std::atomic<int> ended_{0};
  LoopbackServer server_;  // last: its sessions end before the fields above go
};

}  // namespace orvandel::test_support
