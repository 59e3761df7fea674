// The real INN server over NNTPS: entries of every form read by the one entry reader, connected,
// the handshake made and the conversation run inside TLS; the verdict on INN's self-signed
// certificate, against the system's authorities and against the certificate itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/io/server_entry.h"
#include "app/transport/line_connection.h"
#include "tests/inn/inn_server.h"
#include "tests/support/loopback_resolver.h"

namespace orvandel::test_support {
namespace {

class InnTls : public ::testing::Test {
 protected:
  void SetUp() override { ORVANDEL_REQUIRE_INN(server); }

  // The entries that name INN's TLS port(s), as people write them.
  std::vector<std::string> TlsEntries() const {
    const std::string port = std::to_string(server.tls_port());
    std::vector<std::string> entries = {"nntps://127.0.0.1:" + port, "snews://[::1]:" + port,
                                        "NNTPS://localhost:" + port + "/"};
    if (server.serves(kNntpsPort)) {
      entries.insert(entries.end(), {"localhost:563", "127.0.0.1:563", "[::1]:563",
                                     "snews://localhost", "nntp://127.0.0.1:563"});
    }
    return entries;
  }

  InnServer server = ReadInnServer();
};

struct Conversation {
  std::string greeting;
  std::string group_reply;
  std::optional<TlsVerdict> verdict;
};

// Connects to what `entry` names, inside TLS when it says so, and asks for alt.test.
std::optional<Conversation> Converse(const std::string& entry,
                                     const std::shared_ptr<const TlsContext>& context,
                                     Resolver resolver = SystemResolve) {
  const std::optional<ServerEntry> parsed = ParseServerEntry(entry);
  if (!parsed) {
    ADD_FAILURE() << entry << " is not an entry";
    return std::nullopt;
  }
  LineConnection connection(std::move(resolver));
  if (!connection.Connect(parsed->host, parsed->port)) {
    ADD_FAILURE() << "no connection to " << entry;
    return std::nullopt;
  }
  connection.SetReadTimeout(10000);
  if (parsed->tls && !connection.StartTls(parsed->host, context)) {
    ADD_FAILURE() << "no TLS handshake with " << entry;
    return std::nullopt;
  }
  Conversation conversation;
  if (connection.ReadLine(&conversation.greeting) != LineConnection::Read::kLine ||
      !connection.SendLine("group alt.test") ||
      connection.ReadLine(&conversation.group_reply) != LineConnection::Read::kLine) {
    ADD_FAILURE() << "the conversation with " << entry << " broke off";
    return std::nullopt;
  }
  connection.SendLine("quit");
  conversation.verdict = connection.tls_verdict();
  return conversation;
}

std::string ExpectedGreetingStart() {
  return std::string("200 ") + inn::kBannerStart;
}

TEST_F(InnTls, EveryFormOfATlsEntryConversesInsideTls) {
  const auto trusting = TlsContext::TrustingFile(server.certificate);
  ASSERT_NE(trusting, nullptr) << server.certificate;
  for (const std::string& entry : TlsEntries()) {
    SCOPED_TRACE(entry);
    ASSERT_TRUE(ParseServerEntry(entry)->tls);
    const std::string host = ParseServerEntry(entry)->host;
    // Against the system's authorities INN's own certificate does not verify, and the
    // conversation goes on.
    const std::optional<Conversation> plainly = Converse(entry, TlsContext::System());
    ASSERT_TRUE(plainly.has_value());
    EXPECT_EQ(plainly->greeting.rfind(ExpectedGreetingStart(), 0), 0u) << plainly->greeting;
    EXPECT_EQ(plainly->group_reply, "211 120 1 120 alt.test");
    ASSERT_TRUE(plainly->verdict.has_value());
    EXPECT_EQ(plainly->verdict->problems, std::vector<std::string>{"self-signed"});
    EXPECT_FALSE(plainly->verdict->verified);
    EXPECT_EQ(plainly->verdict->name, host);
    EXPECT_EQ(plainly->verdict->version, "TLSv1.3");
    // Trusting the certificate itself, it verifies for each name it was issued for.
    const std::optional<Conversation> trusted = Converse(entry, trusting);
    ASSERT_TRUE(trusted.has_value());
    ASSERT_TRUE(trusted->verdict.has_value());
    EXPECT_TRUE(trusted->verdict->verified) << TlsVerdictText(*trusted->verdict);
  }
}

TEST_F(InnTls, ANameTheCertificateWasNotIssuedForDoesNotVerify) {
  const auto trusting = TlsContext::TrustingFile(server.certificate);
  ASSERT_NE(trusting, nullptr);
  // news.example.org leads to 127.0.0.1 without a name server.
  LoopbackResolver to_loopback;
  const std::optional<Conversation> conversation =
      Converse("nntps://news.example.org:" + std::to_string(server.tls_port()), trusting,
               to_loopback.Function());
  ASSERT_TRUE(conversation.has_value());
  EXPECT_EQ(conversation->group_reply, "211 120 1 120 alt.test");
  ASSERT_TRUE(conversation->verdict.has_value());
  EXPECT_EQ(conversation->verdict->problems, std::vector<std::string>{"name mismatch"});
  EXPECT_EQ(conversation->verdict->name, "news.example.org");
}

TEST_F(InnTls, PlainEntriesWithAPortConversePlainly) {
  const std::string port = std::to_string(server.plain_port());
  for (const std::string& entry :
       {"127.0.0.1:" + port, "[::1]:" + port, "news://localhost:" + port}) {
    SCOPED_TRACE(entry);
    const std::optional<Conversation> conversation = Converse(entry, TlsContext::System());
    ASSERT_TRUE(conversation.has_value());
    EXPECT_EQ(conversation->greeting.rfind(ExpectedGreetingStart(), 0), 0u);
    EXPECT_EQ(conversation->group_reply, "211 120 1 120 alt.test");
    EXPECT_FALSE(conversation->verdict.has_value());
  }
}

}  // namespace
}  // namespace orvandel::test_support
