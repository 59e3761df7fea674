// Probes of servers written as people write them today (host:port, IPv6, NNTP over TLS), without
// the window: the conversation inside TLS against a scripted NNTPS server, the certificate's
// verdict in the row, the block and the report, the newsreader's addresses, and what a scan keeps
// of each probe.
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/net/conversation_engine.h"
#include "app/scan/html_report.h"
#include "app/scan/probe.h"
#include "app/scan/result_block.h"
#include "app/scan/speed_text.h"
#include "tests/support/engine_probe.h"
#include "tests/support/fake_nntps_server.h"
#include "tests/support/temp_dir.h"

namespace orvandel {
namespace {

using test_support::FakeNntpsServer;
using test_support::NntpsScript;
using Clock = std::chrono::steady_clock;

// The scripted servers answer for the first of these only, so a row over both has one filled
// newsgroup cell and one empty one.
const std::vector<std::string> kGroups = {"alt.test", "alt.none"};

NntpsScript Answering() {
  NntpsScript script;
  script.greeting = "200 tls.test ready";
  // The numbers after 211 are the count, the first and the last article. The row is expected to
  // read "1500 to 1622": the count, then 2622 - 1000 = 1622, so a cell built from the wrong field
  // would show.
  script.groups["alt.test"] = "211 1500 1000 2622 alt.test";
  return script;
}

// The entry's text and the parsed ServerEntry are given side by side and must name the same
// server: the probe connects by the second and puts the first in the row. A time-out of 0 means
// none, which the stalled handshake test relies on.
ProbeRequest TlsRequest(uint16_t port, int64_t timeout_ms = 5000) {
  ProbeRequest request = ProbeRequestFor("nntps://127.0.0.1:" + std::to_string(port),
                                         ServerEntry{"127.0.0.1", port, true});
  request.read_timeout_ms = timeout_ms;
  request.groups = kGroups;
  request.learn_facts = false;  // the conversation of the row alone
  return request;
}

// The SHA-256 of the certificate's DER bytes, in lowercase hex.
std::string Sha256HexOfDer(const test_support::KeyAndCertificate& identity) {
  // With a null pointer passed in, i2d_X509 allocates the buffer itself and returns its length;
  // the buffer is then ours to give back with OPENSSL_free, once the digest is taken.
  unsigned char* der = nullptr;
  const int size = i2d_X509(identity.certificate.get(), &der);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(der, static_cast<size_t>(size), digest);
  OPENSSL_free(der);
  std::string hex;
  for (unsigned char byte : digest) {
    // Two hex digits and the terminating NUL.
    char two[3];
    std::snprintf(two, sizeof two, "%02x", byte);
    hex += two;
  }
  return hex;
}

TEST(TlsProbe, HoldsTheSameConversationInsideTlsAndKeepsTheVerdict) {
  FakeNntpsServer server(Answering());
  ConversationEngine engine(SystemResolve, 1);
  const ProbeRequest request = TlsRequest(server.port());
  const ProbeResult result = test_support::ProbeOnEngine(engine, request);
  ASSERT_EQ(result.outcome, ProbeOutcome::kAnswered);
  EXPECT_EQ(result.found, 1);
  EXPECT_EQ(result.row[kHostCell], request.entry);  // the entry as written
  EXPECT_EQ(result.row[kBannerCell], "tls.test ready");
  EXPECT_EQ(result.row[kPostingCell], "Yes");
  EXPECT_EQ(result.row[kFirstGroupCell], "1500 to 1622");
  EXPECT_EQ(result.row[kFirstGroupCell + 1], std::nullopt);
  // The speed is measured and differs from run to run, so the cell is compared with the text made
  // from the result's own figure.
  ASSERT_TRUE(result.speed.has_value());
  EXPECT_EQ(result.row[kSpeedCell], SpeedText(*result.speed));
  // The system does not trust the test's certificate; the probe goes on all the same.
  ASSERT_TRUE(result.row.tls.has_value());
  EXPECT_FALSE(result.row.tls->verified);
  EXPECT_EQ(result.row.tls->name, "127.0.0.1");
  // The whole list is compared: a name mismatch beside "self-signed" would fail here, so this also
  // shows that the certificate is accepted for 127.0.0.1.
  EXPECT_EQ(result.row.tls->problems, std::vector<std::string>{"self-signed"});
  EXPECT_EQ(result.row.tls->version, "TLSv1.3");
  // The digest is worked out here from the server's own certificate, so the verdict must carry the
  // one that was really presented.
  EXPECT_EQ(result.row.tls->fingerprint, Sha256HexOfDer(FakeNntpsServer::SelfSigned()));
}

// The server and script are those of the test above; only the context differs. The self-signed
// certificate is its own issuer, so a file holding just that certificate is enough to verify it.
TEST(TlsProbe, VerifiesWithTheAuthoritiesItIsGiven) {
  test_support::TempDir dir;
  test_support::WriteBytes(dir.File("server.pem"), FakeNntpsServer::SelfSigned().CertificatePem());
  FakeNntpsServer server(Answering());
  ConversationEngine engine(SystemResolve, 1);
  ProbeRequest request = TlsRequest(server.port());
  request.tls_context = TlsContext::TrustingFile(dir.File("server.pem"));
  ASSERT_NE(request.tls_context, nullptr);
  const ProbeResult result = test_support::ProbeOnEngine(engine, request);
  ASSERT_EQ(result.outcome, ProbeOutcome::kAnswered);
  ASSERT_TRUE(result.row.tls.has_value());
  EXPECT_TRUE(result.row.tls->verified);
  EXPECT_TRUE(result.row.tls->problems.empty());
}

// A server that takes the connection and never answers the handshake: the probe fails when the
// read time-out has passed, or at once when its connection is aborted ("Stop").
TEST(TlsProbe, AStalledHandshakeEndsAtTheTimeOutOrAtOnceOnAbort) {
  NntpsScript stalling;
  stalling.handshake = test_support::FakeHandshake::kStall;
  FakeNntpsServer server(stalling);
  ConversationEngine engine(SystemResolve, 1);
  {
    const auto start = Clock::now();
    // A time-out of 300 ms, checked from below with 50 ms to spare: a probe that failed at once,
    // say on a refused connection, would return too early and be caught.
    const ProbeResult result = test_support::ProbeOnEngine(engine, TlsRequest(server.port(), 300));
    EXPECT_EQ(result.outcome, ProbeOutcome::kFailed);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    // A verdict comes of a finished handshake, and there was none.
    EXPECT_FALSE(result.row.tls.has_value());
  }
  // Without a time-out only the abort ends it.
  const ProbeRequest unbounded = TlsRequest(server.port(), 0);
  test_support::EngineConversation<ProbeResult> probe(engine, test_support::ProbeBody(unbounded));
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // The count runs over the server's whole life: the timed-out probe above was connection 1, so 2
  // means that this one has arrived. The deadline keeps the test from hanging if it never does.
  while (server.accepted() < 2 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // in the handshake by now
  // Still running before the abort; otherwise the failure below could have another cause than the
  // abort.
  ASSERT_FALSE(probe.Returns(0));
  probe.Abort();
  ASSERT_TRUE(probe.Returns(2000));
  EXPECT_EQ(probe.Wait().outcome, ProbeOutcome::kFailed);
  // Covers both probes, as they share the server.
  EXPECT_EQ(server.handshakes(), 0);
}

// No engine or server is needed: the result is made from the number of wanted newsgroups alone,
// which sets how many empty cells the row has.
TEST(UnreadableEntry, FailsAsAnUnknownHostDoes) {
  const ProbeResult result = UnreadableEntryResult(kGroups.size());
  EXPECT_EQ(result.outcome, ProbeOutcome::kFailed);
  EXPECT_EQ(result.row, EmptyResultRow(kGroups.size()));
  EXPECT_FALSE(result.row.tls.has_value());
}

// The rule depends on the outcome, the newsgroups found and whether the scan was stopped. Cases
// that differ in one of these stand together: a stop takes the block from an answered probe and
// the count from a failed one, but changes nothing for a refused one.
TEST(KeepOfProbe, IsTheScansRuleBeforeAndAfterAStop) {
  struct Case {
    ProbeOutcome outcome;
    int32_t found;
    bool stopped;
    ProbeKeep keep;  // row, block, counts, mark
  };
  const std::vector<Case> cases = {
      {ProbeOutcome::kAnswered, 2, false, {true, true, true, 0}},
      {ProbeOutcome::kAnswered, 2, true, {true, false, true, 0}},   // no block once stopped
      {ProbeOutcome::kAnswered, 0, false, {true, false, true, 0}},  // nothing to show
      {ProbeOutcome::kRefused, 0, false, {false, false, true, 1}},
      {ProbeOutcome::kRefused, 0, true, {false, false, true, 1}},
      {ProbeOutcome::kUnreadableGreeting, 0, false, {false, false, true, 1}},
      {ProbeOutcome::kFailed, 1, false, {true, false, true, 1}},  // the cells so far stay
      {ProbeOutcome::kFailed, 1, true, {true, false, false, 1}},  // the stop's doing
      {ProbeOutcome::kHalted, 0, false, {false, false, false, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.outcome)) + (c.stopped ? " stopped" : ""));
    ProbeResult result;
    result.outcome = c.outcome;
    result.found = c.found;
    const ProbeKeep keep = KeepOfProbe(result, c.stopped);
    EXPECT_EQ(keep.row, c.keep.row);
    EXPECT_EQ(keep.block, c.keep.block);
    EXPECT_EQ(keep.counts, c.keep.counts);
    EXPECT_EQ(keep.mark, c.keep.mark);
  }
}

TEST(EntryAddress, FollowsTheEntryAndKeepsABareOneByteForByte) {
  struct Case {
    std::string entry;
    std::string server;  // the server's address; its group's is that, "/" and the group
  };
  const std::vector<Case> cases = {
      {"localhost", "news://localhost"},
      {"LocalHost.", "news://LocalHost."},
      {"127.0.0.1", "news://127.0.0.1"},
      {"::1", "news://[::1]"},
      {"[::1]:1119", "news://[::1]:1119"},
      {"127.0.0.1:1119", "news://127.0.0.1:1119"},
      {"nntps://127.0.0.1:5563", "snews://127.0.0.1:5563"},
      {"localhost:563", "snews://localhost:563"},
      {"snews://[::1]", "snews://[::1]:563"},
      {"news://localhost:119/", "news://localhost"},
      {"localhost:99999", "news://localhost:99999"},  // names no server: as every address was built
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(EntryServerAddress(c.entry), c.server);
    EXPECT_EQ(EntryGroupAddress(c.entry, "alt.test"), c.server + "/alt.test");
  }
}

// The cells are the entry, banner, speed, posting and one per newsgroup of kGroups, the second
// empty. The banner holds angle brackets because the block must show them as they are and the
// report must escape them. The verdict's fingerprint is left at its default.
ResultRow TlsRow(const std::string& entry) {
  ResultRow row{entry, "ready <now>", "12.0", "Yes", "1500 to 1622", std::nullopt};
  row.tls = TlsVerdict{false, "127.0.0.1", {"self-signed", "name mismatch"}, "TLSv1.3"};
  return row;
}

TEST(ResultBlock, ATlsServersBlockSaysItsVerdictAndOpensSnewsAddresses) {
  const std::string entry = "nntps://127.0.0.1:5563";
  const std::vector<BlockLine> block = ResultBlock(entry, TlsRow(entry), kGroups);
  const std::string server = "snews://127.0.0.1:5563";
  // Each pair is a line's text and the address it opens. Only the newsgroup's line opens the
  // group; the others open the server. "alt.none" has an empty cell and so gets no line, which
  // leaves five.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {entry + "     Speed12.0 k/sec   post: Yes", server},
      {"ready <now>", server},
      {"TLSv1.3, certificate not verified for 127.0.0.1: self-signed, name mismatch", server},
      {"        alt.test    1500 to 1622 articles", server + "/alt.test"},
      {" ", server},
  };
  // Checked first, as the loop indexes both lists by the block's size.
  ASSERT_EQ(block.size(), expected.size());
  for (size_t i = 0; i < block.size(); ++i) {
    EXPECT_EQ(block[i].text, expected[i].first);
    EXPECT_EQ(block[i].address, expected[i].second);
  }
}

TEST(HtmlReport, ATlsServersSectionSaysItsVerdictEscapedAndLinksSnewsAddresses) {
  ResultRow row = TlsRow("localhost:563");
  // The name comes from a verdict, not from the entry, so its escaping is checked separately from
  // the banner's.
  row.tls->name = "<localhost>";
  const std::string report = HtmlReport({row}, kGroups);
  // Searched for as one piece, so that the order of the lines and their breaks is checked along
  // with the text. The entry has no scheme; its port 563 alone makes the link "snews".
  EXPECT_NE(report.find("<p><b>Server: </b><a href='snews://localhost:563/'>localhost:563</a> "
                        "\r\n<br><b>Speed:</b>12.0k/s  \r\n<br><b>Post: </b>Yes \r\n"
                        "<br><b>Banner:</b>ready &lt;now&gt; \r\n"
                        "<br><b>TLS:</b>TLSv1.3, certificate not verified for &lt;localhost&gt;: "
                        "self-signed, name mismatch \r\n<table "),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(" <tr><td><a href='snews://localhost:563/alt.test'>alt.test \r\n"),
            std::string::npos)
      << report;
  // IPv6 in brackets, a port other than 119 written; a plain row has no verdict line.
  ResultRow plain = TlsRow("[::1]:1119");
  // The same cells without a verdict: the TLS line must depend on the verdict being there.
  plain.tls.reset();
  const std::string plain_report = HtmlReport({plain}, kGroups);
  EXPECT_NE(plain_report.find("<a href='news://[::1]:1119/'>[::1]:1119</a>"), std::string::npos);
  EXPECT_NE(plain_report.find("<a href='news://[::1]:1119/alt.test'>"), std::string::npos);
  EXPECT_EQ(plain_report.find("<b>TLS:</b>"), std::string::npos);
}

}  // namespace
}  // namespace orvandel
