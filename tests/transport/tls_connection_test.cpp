// The line connection inside TLS against a scripted NNTPS server on loopback: the same lines, the
// same time-outs over the whole line and the handshake, the same prompt abort, the same line
// limit, and the certificate's verdict, which never fails the connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/transport/line_connection.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/support/tls_peer.h"

namespace orvandel {
namespace {

using test_support::KeyAndCertificate;
using test_support::LoopbackServer;
using test_support::Peer;
using test_support::TlsPeer;
using Clock = std::chrono::steady_clock;
using Read = LineConnection::Read;

// A test authority, the certificate it issued for localhost, 127.0.0.1 and ::1, and a client
// context that trusts only that authority.
struct TestPki {
  // Members are built in the order they are declared, so authority is complete before server takes
  // its address as issuer, and dir exists before the body writes into it.
  TestPki()
      : authority(test_support::MakeAuthority()),
        server(test_support::MakeCertificate({}, &authority)) {
    test_support::WriteBytes(dir.File("authority.pem"), authority.CertificatePem());
    trusting = TlsContext::TrustingFile(dir.File("authority.pem"));
    // A constructor cannot use the ASSERT macros, which need a function returning void, so a
    // failed context is reported by an exception; it ends the test before a null context can be
    // used.
    if (!trusting)
      throw std::runtime_error("the test authority cannot be trusted");
  }

  test_support::TempDir dir;
  KeyAndCertificate authority;
  KeyAndCertificate server;
  std::shared_ptr<const TlsContext> trusting;
};

// Connects to 127.0.0.1:`port` and starts TLS for `name` with `context`.
bool ConnectTls(LineConnection& connection, uint16_t port, const std::string& name,
                std::shared_ptr<const TlsContext> context, int64_t timeout_ms = 5000) {
  // The order matters: Connect opens the plain socket, then the time-out is set so that it already
  // bounds the handshake in StartTls as well as the later reads. False means that either the
  // connection or the handshake failed, never that the certificate has a problem.
  if (!connection.Connect("127.0.0.1", port))
    return false;
  connection.SetReadTimeout(timeout_ms);
  return connection.StartTls(name, std::move(context));
}

// Reads on a thread of its own, so a read that never ends fails the test instead of hanging it.
template <typename Step>
auto Within(LineConnection& connection, std::chrono::seconds limit, Step step) {
  // The step runs on a second thread while this one waits up to the limit. The steps capture the
  // caller's locals by reference, so this function must not return before the step has ended.
  auto done = std::async(std::launch::async, step);
  if (done.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << "the call did not end";
    // The abort makes the blocked step return; without it, get() below would wait as long as the
    // step does. The failure is already recorded, so the step's own result is still handed back.
    connection.Abort();
  }
  return done.get();
}

TEST(TlsConnection, ReadsAndSendsLinesInsideTls) {
  // Both ways of ending must look the same to the reader: the remaining lines, then kEnd. Only the
  // first run sends the closing alert before the socket's sending side is shut.
  for (const bool alert : {true, false}) {
    SCOPED_TRACE(alert ? "the server ends with TLS's closing alert" : "the server just closes");
    TestPki pki;
    const auto context = test_support::MakeServerContext(pki.server);
    // Both promises are declared before the server whose callback sets them, so they are destroyed
    // after it.
    std::promise<std::string> received;
    std::promise<bool> closed_with_alert;
    LoopbackServer server([&](Peer& peer) {
      TlsPeer tls(peer, context.get());
      if (!tls.Accept())
        return;
      tls.Send("200 hello\r");  // pieces split inside a CR LF and inside a line
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      tls.Send("\nsec");
      // The server holds back the rest of "second" until both commands have arrived, so the client
      // sends while half a line may already be waiting on its side. That half must survive the two
      // sends.
      std::string commands = tls.ReadLine();
      commands += tls.ReadLine();
      received.set_value(commands);
      tls.Send("ond\nthird\r\rfifth\xff");
      // After the optional alert only the sending half of the socket is shut, so the server can
      // still receive the client's own closing alert and note whether it came.
      if (alert)
        tls.CloseNotify();
      ::shutdown(peer.fd(), SHUT_WR);
      bool with_alert = false;
      tls.WaitForClose(5000, &with_alert);
      closed_with_alert.set_value(with_alert);
    });
    LineConnection connection;
    ASSERT_TRUE(ConnectTls(connection, server.port(), "localhost", pki.trusting));
    std::string line;
    ASSERT_EQ(connection.ReadLine(&line), Read::kLine);
    EXPECT_EQ(line, "200 hello");
    EXPECT_TRUE(connection.SendLine("group alt.test"));
    EXPECT_TRUE(connection.SendLine("list"));
    // Blocks until the server has read both commands, and shows that SendLine adds the CR LF
    // itself.
    EXPECT_EQ(received.get_future().get(), "group alt.test\r\nlist\r\n");
    std::vector<std::string> lines;
    while (connection.ReadLine(&line) == Read::kLine)
      lines.push_back(line);
    // Traced through the pieces: "sec" and "ond\n" join to "second"; the first bare CR ends
    // "third"; the second CR directly after it gives the empty line; "fifth\xff" has no line end
    // and is still delivered when the stream ends, its non-ASCII byte unchanged.
    EXPECT_EQ(lines, (std::vector<std::string>{"second", "third", "", "fifth\xff"}));
    // The loop above has already used up one read that gave no line; asking again must still
    // report the end.
    EXPECT_EQ(connection.ReadLine(&line), Read::kEnd);
    // The client ends politely, so a real server logs no broken connection.
    connection.Close();
    // Must follow Close: the server's callback sets this value only once its wait for the client's
    // close is over.
    EXPECT_TRUE(closed_with_alert.get_future().get());
  }
}

TEST(TlsConnection, TheVerdictSaysWhetherAndForWhichNameTheCertificateVerified) {
  TestPki pki;
  // Made without an issuer, so it signs itself. The same certificate serves twice below: as a
  // problem under the test authority, and as verified under a context that trusts this very file.
  const KeyAndCertificate self_signed = test_support::MakeCertificate({});
  test_support::WriteBytes(pki.dir.File("self-signed.pem"), self_signed.CertificatePem());
  const auto trusting_self_signed = TlsContext::TrustingFile(pki.dir.File("self-signed.pem"));
  ASSERT_NE(trusting_self_signed, nullptr);
  test_support::CertificateDetails expired_spec;
  // The validity bounds are seconds relative to now, and 86400 is one day: this certificate ran
  // from three days ago until yesterday, while the next one starts tomorrow and ends the day
  // after.
  expired_spec.valid_from_s = -3 * 86400;
  expired_spec.valid_until_s = -86400;
  test_support::CertificateDetails future_spec;
  future_spec.valid_from_s = 86400;
  future_spec.valid_until_s = 2 * 86400;
  test_support::CertificateDetails elsewhere_spec;
  elsewhere_spec.common_name = "news.example.org";
  elsewhere_spec.alt_names = "DNS:news.example.org";
  const KeyAndCertificate expired = test_support::MakeCertificate(expired_spec, &pki.authority);
  const KeyAndCertificate future = test_support::MakeCertificate(future_spec, &pki.authority);
  const KeyAndCertificate elsewhere = test_support::MakeCertificate(elsewhere_spec, &pki.authority);
  // The braces fill the details by position, so a change in the order of that struct's members
  // changes this certificate. With no issuer, an expired period and a foreign name, it must yield
  // three problems at once.
  const KeyAndCertificate bad_all_round = test_support::MakeCertificate(
      {"news.example.org", "DNS:news.example.org", -3 * 86400, -86400, false});

  struct Case {
    const char* what;
    // A reference, not a copy: the certificates above must outlive the table of cases.
    const KeyAndCertificate& certificate;
    std::string name;
    std::shared_ptr<const TlsContext> context;
    std::vector<std::string> problems;  // in any order; none: verified
  };
  // A self-signed certificate is reported as "self-signed" alone, without "unknown issuer" beside
  // it; the latter is for a certificate issued by an authority that the context does not trust.
  const std::vector<Case> cases = {
      {"issued for the name", pki.server, "localhost", pki.trusting, {}},
      {"names match without regard to case or a final dot",
       pki.server,
       "LocalHost.",
       pki.trusting,
       {}},
      {"issued for the IPv4 address", pki.server, "127.0.0.1", pki.trusting, {}},
      {"issued for the IPv6 address", pki.server, "::1", pki.trusting, {}},
      {"another name", pki.server, "news.example.org", pki.trusting, {"name mismatch"}},
      {"another address", pki.server, "127.0.0.2", pki.trusting, {"name mismatch"}},
      {"issued for another name", elsewhere, "localhost", pki.trusting, {"name mismatch"}},
      {"an issuer the system does not know",
       pki.server,
       "localhost",
       TlsContext::System(),
       {"unknown issuer"}},
      {"expired", expired, "localhost", pki.trusting, {"expired"}},
      {"not yet valid", future, "localhost", pki.trusting, {"not yet valid"}},
      {"self-signed", self_signed, "localhost", pki.trusting, {"self-signed"}},
      {"self-signed, and trusted as it is", self_signed, "127.0.0.1", trusting_self_signed, {}},
      {"self-signed, expired and for another name",
       bad_all_round,
       "127.0.0.1",
       pki.trusting,
       {"expired", "name mismatch", "self-signed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto context = test_support::MakeServerContext(c.certificate);
    LoopbackServer server([&](Peer& peer) {
      TlsPeer tls(peer, context.get());
      if (tls.Accept()) {
        tls.Send("200 ready\r\n");
        tls.WaitForClose();
      }
    });
    LineConnection connection;
    ASSERT_TRUE(ConnectTls(connection, server.port(), c.name, c.context));
    // Whatever the verdict, the conversation goes on.
    std::string line;
    EXPECT_EQ(connection.ReadLine(&line), Read::kLine);
    EXPECT_EQ(line, "200 ready");
    ASSERT_TRUE(connection.tls_verdict().has_value());
    // A copy, so that its problems can be sorted. The expected lists are written in alphabetical
    // order, as in "expired", "name mismatch", "self-signed"; a new case with several problems
    // must keep to that.
    TlsVerdict verdict = *connection.tls_verdict();
    std::sort(verdict.problems.begin(), verdict.problems.end());
    EXPECT_EQ(verdict.problems, c.problems);
    EXPECT_EQ(verdict.verified, c.problems.empty());
    // The name is reported as the caller gave it: "LocalHost." keeps its capitals and final dot
    // although it matched localhost.
    EXPECT_EQ(verdict.name, c.name);
    // The server context is made without a version here, and both sides settle on 1.3; the next
    // test holds the server to 1.2.
    EXPECT_EQ(verdict.version, "TLSv1.3");
  }
}

TEST(TlsConnection, TheVerdictNamesTheVersionSpoken) {
  TestPki pki;
  const auto context = test_support::MakeServerContext(pki.server, TLS1_2_VERSION);
  LoopbackServer server([&](Peer& peer) {
    TlsPeer tls(peer, context.get());
    if (tls.Accept())
      tls.WaitForClose();
  });
  LineConnection connection;
  ASSERT_TRUE(ConnectTls(connection, server.port(), "localhost", pki.trusting));
  ASSERT_TRUE(connection.tls_verdict().has_value());
  EXPECT_EQ(connection.tls_verdict()->version, "TLSv1.2");
  EXPECT_TRUE(connection.tls_verdict()->verified);
  EXPECT_EQ(TlsVerdictText(*connection.tls_verdict()),
            "TLSv1.2, certificate verified for localhost");
}

TEST(TlsConnection, APlainConnectionHasNoVerdict) {
  LoopbackServer server([](Peer& peer) { peer.WaitForClose(); });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  EXPECT_FALSE(connection.tls_verdict().has_value());
  LineConnection unconnected;
  // Without a connected socket StartTls reports failure by its return value.
  EXPECT_FALSE(unconnected.StartTls("localhost"));
}

// A server that accepts and never answers the handshake.
TEST(TlsConnection, TheReadTimeOutBoundsTheHandshake) {
  std::atomic<bool> done{false};
  LoopbackServer server([&](Peer& peer) {
    // Polls in steps of 50 ms, so the callback ends soon after either the client closes or the
    // test sets done.
    while (!done.load() && !peer.WaitForClose(50)) {
    }
  });
  struct Case {
    const char* what;
    int64_t timeout_ms;
    std::chrono::milliseconds at_least;
  };
  // The time-out of 300 ms is checked against 250, which leaves 50 ms of slack for timers. A
  // negative time-out must also end the handshake, unlike 0, which means no limit.
  const std::vector<Case> cases = {
      {"a time-out", 300, std::chrono::milliseconds(250)},
      {"a negative time-out", -1, std::chrono::milliseconds(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LineConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
    connection.SetReadTimeout(c.timeout_ms);
    const auto start = Clock::now();
    EXPECT_FALSE(Within(connection, std::chrono::seconds(20),
                        [&] { return connection.StartTls("localhost"); }));
    EXPECT_GE(Clock::now() - start, c.at_least);
    // Well below the 20 seconds that Within allows, so an end brought about by its abort would not
    // pass as a time-out.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(connection.tls_verdict().has_value());
  }
  done.store(true);
}

TEST(TlsConnection, AbortEndsAHandshakeThatWouldWaitForEver) {
  std::atomic<bool> done{false};
  LoopbackServer server([&](Peer& peer) {
    while (!done.load() && !peer.WaitForClose(50)) {
    }
  });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  // With no time-out, the abort from the other thread is the only thing on the client's side that
  // can end this handshake.
  connection.SetReadTimeout(0);  // no limit
  std::thread stopper([&connection] {
    // Gives StartTls time to be waiting for the server's answer, so that the abort meets a blocked
    // call.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    connection.Abort();
  });
  const auto start = Clock::now();
  EXPECT_FALSE(Within(connection, std::chrono::seconds(20),
                      [&] { return connection.StartTls("localhost"); }));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  // The checks since the thread started are EXPECTs, which carry on after a failure. An ASSERT
  // there could return before this join, and destroying a thread that is still joinable ends the
  // process.
  stopper.join();
  done.store(true);
}

TEST(TlsConnection, AServerThatSpeaksNoTlsFailsTheHandshakeAtOnce) {
  LoopbackServer server([](Peer& peer) {
    // A news greeting in plain text is not a TLS record, so the handshake fails on the first bytes
    // received.
    peer.Send("200 news.example.org ready\r\n");
    peer.WaitForClose();
  });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  // Twice the 5 seconds allowed below, so a handshake that merely ran into its time-out would fail
  // the test.
  connection.SetReadTimeout(10000);
  const auto start = Clock::now();
  EXPECT_FALSE(connection.StartTls("localhost"));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST(TlsConnection, TheTimeOutBoundsTheWholeLine) {
  struct Case {
    const char* what;
    int bytes;  // sent one by one after "200 ", each in a record of its own; -1: without end
    LineConnection::Read read;
  };
  const std::vector<Case> cases = {
      {"a byte every 100 ms, without end", -1, Read::kError},
      {"three bytes that complete the line in time", 3, Read::kLine},
  };
  TestPki pki;
  const auto context = test_support::MakeServerContext(pki.server);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> done{false};
    LoopbackServer server([&](Peer& peer) {
      TlsPeer tls(peer, context.get());
      if (!tls.Accept())
        return;
      tls.Send("200 ");
      // The count starts at 0 and rises, so it does not meet -1 and only done stops that case.
      // With 3 bytes the loop takes about 150 ms, inside the limit of 400, and the line reads "200
      // xxx".
      for (int sent = 0; !done.load() && sent != c.bytes; ++sent) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.bytes < 0 ? 100 : 50));
        tls.Send("x");
      }
      tls.Send("\r\n");
      tls.WaitForClose();
    });
    LineConnection connection;
    // The limit of 400 ms is longer than the 100 ms between bytes: a time-out restarted by each
    // byte would never strike, while one over the whole line does. The same limit also covers the
    // handshake.
    ASSERT_TRUE(ConnectTls(connection, server.port(), "localhost", pki.trusting, 400));
    std::string line;
    EXPECT_EQ(
        Within(connection, std::chrono::seconds(20), [&] { return connection.ReadLine(&line); }),
        c.read);
    if (c.read == Read::kLine) {
      EXPECT_EQ(line, "200 xxx");
    }
    // Needed before the server goes out of scope: in the endless case its callback checks only
    // this flag, not whether the client is still there.
    done.store(true);
    connection.Close();
  }
}

TEST(TlsConnection, AbortEndsABlockedRead) {
  TestPki pki;
  const auto context = test_support::MakeServerContext(pki.server);
  std::atomic<bool> done{false};
  LoopbackServer server([&](Peer& peer) {
    TlsPeer tls(peer, context.get());
    if (!tls.Accept())
      return;
    while (!done.load())  // keeps its side open and reads nothing
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  LineConnection connection;
  // A time-out of 0 sets no limit, so the read below can end only through the abort.
  ASSERT_TRUE(ConnectTls(connection, server.port(), "localhost", pki.trusting, 0));
  std::thread stopper([&connection] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    connection.Abort();
  });
  std::string line;
  const auto start = Clock::now();
  EXPECT_EQ(
      Within(connection, std::chrono::seconds(20), [&] { return connection.ReadLine(&line); }),
      Read::kError);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  stopper.join();
  // Sending on the aborted connection, and the closing alert on its shut socket, fail without
  // ending the process (no SIGPIPE).
  EXPECT_FALSE(connection.SendLine("quit"));
  connection.Close();
  // Set last, so the server's side stays open through all the checks: the read and the send fail
  // because of the abort, not because the peer has left.
  done.store(true);
}

TEST(TlsConnection, ALineOverOneMebibyteFailsTheRead) {
  constexpr size_t kLimit = LineConnection::kMaxLineBytes;
  struct Case {
    const char* what;
    std::string bytes;
    LineConnection::Read read;
  };
  // The limit counts the text without its CR LF: exactly kLimit bytes plus the line end pass, one
  // byte more fails. The first case has no line end at all and must fail on length alone.
  const std::vector<Case> cases = {
      {"no line end", std::string(kLimit + 10, 'x'), Read::kError},
      {"one byte over, with its line end", std::string(kLimit + 1, 'x') + "\r\n", Read::kError},
      {"at the limit", std::string(kLimit, 'x') + "\r\n", Read::kLine},
  };
  TestPki pki;
  const auto context = test_support::MakeServerContext(pki.server);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server([&](Peer& peer) {
      TlsPeer tls(peer, context.get());
      if (!tls.Accept())
        return;
      // A TLS record carries at most 16384 bytes of text, so these lines arrive in many records
      // and the client has to add up their length across them.
      tls.Send(c.bytes);
      tls.WaitForClose();
    });
    LineConnection connection;
    ASSERT_TRUE(ConnectTls(connection, server.port(), "localhost", pki.trusting));
    std::string line;
    EXPECT_EQ(connection.ReadLine(&line), c.read);
    connection.Close();
  }
}

// A reset inside TLS fails the read and every later one; a send to a server that has gone
// fails without ending the process.
TEST(TlsConnection, AResetFailsEveryLaterRead) {
  TestPki pki;
  const auto context = test_support::MakeServerContext(pki.server);
  LoopbackServer server([&](Peer& peer) {
    TlsPeer tls(peer, context.get());
    if (!tls.Accept())
      return;
    tls.Send("200 ok\r\n");
    tls.ReadLine();  // the client has read the greeting
    // Lingering switched on with a time of zero makes close discard the connection with a reset
    // instead of the usual orderly end.
    linger hard{1, 0};
    ::setsockopt(peer.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  });  // the socket's close resets the connection
  LineConnection connection;
  ASSERT_TRUE(ConnectTls(connection, server.port(), "localhost", pki.trusting));
  std::string line;
  ASSERT_EQ(connection.ReadLine(&line), Read::kLine);
  EXPECT_EQ(line, "200 ok");
  // This command releases the server from its ReadLine; only then does it set the linger option
  // and leave, so the greeting is not lost to the reset.
  EXPECT_TRUE(connection.SendLine("group alt.test"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the reset arrives
  // A reset must read as kError, not as kEnd, so that a broken connection is not taken for a
  // finished one; the second read shows that the error stays.
  EXPECT_EQ(connection.ReadLine(&line), Read::kError);
  EXPECT_EQ(connection.ReadLine(&line), Read::kError);
  // The result of this first send is left open; only the one after it is required to fail.
  connection.SendLine("list");
  EXPECT_FALSE(connection.SendLine("list"));
}

}  // namespace
}  // namespace orvandel
