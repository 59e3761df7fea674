// A scripted news server on 127.0.0.1 that speaks only inside TLS (implicit TLS): the handshake
// with a certificate of test_certificates.h, then the greeting and answers to the commands a
// probe and the discovery send. Or one that never takes part in the handshake, to show that a
// blocked handshake ends on a time-out or a "Stop".
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "tests/support/loopback_server.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tls_peer.h"

namespace orvandel::testing {

struct NntpsScript {
  std::string greeting = "200 tls news ready";
  std::map<std::string, std::string> groups;  // GROUP reply line by newsgroup name
  std::string listing = "215 list follows\r\nalt.test 10 1 y\r\n.\r\n";
  std::string new_groups = "231 new newsgroups follow\r\nalt.tls.new 3 1 y\r\n.\r\n";
  bool stall_handshake = false;  // take the connection, say nothing, until the client goes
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
    if (script_.stall_handshake) {
      peer.WaitForClose(60000);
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
    if (command.rfind("group ", 0) == 0) {
      const auto found = script_.groups.find(command.substr(6));
      return (found != script_.groups.end() ? found->second : "411 no such group") + "\r\n";
    }
    if (command == "list")
      return script_.listing;
    if (command == "help")
      return "100 help text follows\r\n  group newsgroup\r\n  list\r\n.\r\n";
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

}  // namespace orvandel::testing
