// Both kinds of connection acknowledge what they receive at once, so a server that holds the
// rest of a reply back until its first part is acknowledged (Nagle) is not timed with our
// delayed acknowledgement: a plain and a TLS server of the same speed measure the same. Seen
// through the system's own state of the socket, without timings: each read leaves the socket in
// quick-acknowledgement mode, where a test had just put it in delayed mode.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "app/transport/line_connection.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tls_peer.h"

namespace orvandel {
namespace {

using test_support::LoopbackServer;
using test_support::Peer;
using test_support::TlsPeer;
using Read = LineConnection::Read;

constexpr int kReplies = 3;

// The port at the other end of the accepted socket `fd`: the client's own port.
uint16_t PeerPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 0;
  return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

// The descriptor of this process's socket whose own port is `port`, or -1: the socket a
// connection holds, found without asking the connection.
int SocketWithPort(uint16_t port) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        address.ss_family == AF_INET &&
        ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port) == port)
      return fd;
  }
  return -1;
}

// Whether the system acknowledges what `fd` receives at once (not delayed).
bool QuickAck(int fd) {
  int on = 0;
  socklen_t length = sizeof on;
  EXPECT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, &length), 0);
  return on != 0;
}

void SetQuickAck(int fd, bool on) {
  const int value = on ? 1 : 0;
  ASSERT_EQ(::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &value, sizeof value), 0);
}

// A test authority, its certificate for localhost and a client context trusting only it.
struct TestPki {
  TestPki()
      : authority(test_support::MakeAuthority()),
        server(test_support::MakeCertificate({}, &authority)) {
    test_support::WriteBytes(dir.File("authority.pem"), authority.CertificatePem());
    trusting = TlsContext::TrustingFile(dir.File("authority.pem"));
  }
  test_support::TempDir dir;
  test_support::KeyAndCertificate authority;
  test_support::KeyAndCertificate server;
  std::shared_ptr<const TlsContext> trusting;
};

TEST(QuickAck, EveryReadOfBothKindsOfConnectionAcknowledgesAtOnce) {
  TestPki pki;
  ASSERT_NE(pki.trusting, nullptr);
  const auto server_context = test_support::MakeServerContext(pki.server);
  for (const bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "inside TLS" : "plain");
    std::promise<uint16_t> client_port;
    // One reply line per command, so that each read receives from the socket.
    LoopbackServer server([&](Peer& peer) {
      client_port.set_value(PeerPort(peer.fd()));
      if (tls) {
        TlsPeer secure(peer, server_context.get());
        if (!secure.Accept())
          return;
        for (int k = 0; k < kReplies && !secure.ReadLine().empty(); ++k)
          secure.Send("reply " + std::to_string(k) + "\r\n");
        secure.WaitForClose();
      } else {
        for (int k = 0; k < kReplies && !peer.ReadLine().empty(); ++k)
          peer.Send("reply " + std::to_string(k) + "\r\n");
        peer.WaitForClose();
      }
    });
    LineConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
    connection.SetReadTimeout(5000);
    if (tls) {
      ASSERT_TRUE(connection.StartTls("localhost", pki.trusting));
    }
    const int fd = SocketWithPort(client_port.get_future().get());
    ASSERT_GE(fd, 0);
    for (int k = 0; k < kReplies; ++k) {
      SCOPED_TRACE("reply " + std::to_string(k));
      SetQuickAck(fd, false);
      ASSERT_FALSE(QuickAck(fd));
      ASSERT_TRUE(connection.SendLine("next"));
      std::string line;
      ASSERT_EQ(connection.ReadLine(&line), Read::kLine);
      EXPECT_EQ(line, "reply " + std::to_string(k));
      EXPECT_TRUE(QuickAck(fd));
    }
    connection.Close();
  }
}

}  // namespace
}  // namespace orvandel
