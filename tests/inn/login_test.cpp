// What the probe learns of the real INN server, and its login: the capabilities of the plain and
// the TLS port (a login by password offered only inside TLS), the account's group closed without
// a netrc entry and counted with one over TLS whose certificate verified, posting, and the date
// of alt.test's oldest article.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/conversation_engine.h"
#include "app/scan/netrc_logins.h"
#include "app/scan/probe.h"
#include "app/transport/tls_context.h"
#include "tests/inn/inn_server.h"
#include "tests/support/engine_probe.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

// alt.test's first article's Date, Sat, 01 Jun 2024 12:00:00 +0000, in seconds since 1970.
constexpr int64_t kFirstArticleDate = 1717243200;

const std::vector<std::string> kWanted = {inn::kBusyGroup, inn::kSecretGroup};

class InnLogin : public ::testing::Test {
 protected:
  void SetUp() override { ORVANDEL_REQUIRE_INN(server); }

  // The probe of 127.0.0.1 at `port`, inside TLS trusting INN's certificate when `tls`, given
  // what the scan's logins give the host.
  ProbeResult Probe(uint16_t port, bool tls, const ScanLogins& logins) {
    ProbeRequest request;
    request.host = "127.0.0.1";
    request.port = port;
    request.tls = tls;
    if (tls)
      request.tls_context = TlsContext::TrustingFile(server.certificate);
    request.read_timeout_ms = 10000;
    request.groups = kWanted;
    HostLogin given = LoginForHost(logins, request.host);
    request.login = std::move(given.login);
    request.password_in_clear = given.in_clear;
    return ProbeOnEngine(engine, request);
  }

  // The logins of a netrc file holding `text`, read as a scan reads the user's.
  ScanLogins LoginsOf(const std::string& text, std::vector<std::string> in_clear = {}) {
    const std::string path = dir.File("netrc");
    WriteBytes(path, text);
    chmod(path.c_str(), 0600);
    std::string problem;
    ScanLogins logins = ReadScanLogins(path, true, std::move(in_clear), &problem);
    EXPECT_EQ(problem, "");
    return logins;
  }

  std::string AccountLine() const {
    return std::string("machine 127.0.0.1 login ") + inn::kReaderUser + " password " +
           inn::kReaderPassword + "\n";
  }

  InnServer server = ReadInnServer();
  ConversationEngine engine;
  TempDir dir;
};

TEST_F(InnLogin, ThePlainPortOffersALoginBySaslOnlyAndTheTlsPortByPassword) {
  const ProbeResult plain = Probe(server.plain_port(), false, {});
  const ProbeResult tls = Probe(server.tls_port(), true, {});
  for (const ProbeResult* result : {&plain, &tls}) {
    ASSERT_EQ(result->outcome, ProbeOutcome::kAnswered);
    const ServerCapabilities& offered = result->facts.capabilities;
    EXPECT_TRUE(offered.listed);
    EXPECT_EQ(offered.versions, std::vector<std::string>{"2"});
    EXPECT_TRUE(offered.implementation.starts_with("INN 2."));
    EXPECT_TRUE(offered.reader);
    EXPECT_TRUE(offered.post);
    EXPECT_TRUE(offered.hdr);
    EXPECT_TRUE(offered.authinfo_sasl);
    EXPECT_EQ(result->facts.posting, std::optional<bool>(true));
    ASSERT_TRUE(result->facts.groups[0].oldest_date);
    EXPECT_EQ(*result->facts.groups[0].oldest_date, kFirstArticleDate);
    EXPECT_EQ(result->facts.login, LoginAttempt::kNone);
  }
  EXPECT_FALSE(plain.facts.capabilities.authinfo_user);
  EXPECT_TRUE(plain.facts.capabilities.starttls);
  EXPECT_TRUE(tls.facts.capabilities.authinfo_user);
  EXPECT_FALSE(tls.facts.capabilities.starttls);
  ASSERT_TRUE(tls.row.tls);
  EXPECT_TRUE(tls.row.tls->verified);
}

TEST_F(InnLogin, TheAccountsGroupWantsALoginWithoutANetrcEntryForTheHost) {
  // An entry for another host only.
  const ScanLogins logins = LoginsOf(std::string("machine news.example login ") + inn::kReaderUser +
                                     " password " + inn::kReaderPassword);
  for (const bool tls : {false, true}) {
    const ProbeResult result = Probe(tls ? server.tls_port() : server.plain_port(), tls, logins);
    ASSERT_EQ(result.outcome, ProbeOutcome::kAnswered) << tls;
    EXPECT_EQ(result.facts.access, ServerAccess::kLoginRequired) << tls;
    EXPECT_EQ(result.facts.login, LoginAttempt::kNone) << tls;
    EXPECT_FALSE(result.facts.groups[1].answered) << tls;
    EXPECT_FALSE(result.row[kFirstGroupCell + 1]) << tls;
    EXPECT_EQ(result.facts.groups[0].count, inn::kBusyGroupArticles) << tls;
  }
}

TEST_F(InnLogin, WithTheAccountsEntryItsGroupIsCountedOverVerifiedTls) {
  const ProbeResult result = Probe(server.tls_port(), true, LoginsOf(AccountLine()));
  ASSERT_EQ(result.outcome, ProbeOutcome::kAnswered);
  EXPECT_EQ(result.facts.login, LoginAttempt::kAccepted);
  const GroupFacts& secret = result.facts.groups[1];
  EXPECT_TRUE(secret.answered);
  EXPECT_EQ(secret.count, inn::kSecretGroupArticles);
  EXPECT_EQ(secret.low, 1);
  EXPECT_EQ(secret.high, inn::kSecretGroupArticles);
  EXPECT_EQ(secret.oldest_date, std::optional<int64_t>(kFirstArticleDate));
  EXPECT_EQ(result.found, 2);
  EXPECT_EQ(result.facts.posting, std::optional<bool>(true));
  // Logged in, INN lists no further login.
  EXPECT_FALSE(result.facts.capabilities.authinfo_user);
}

TEST_F(InnLogin, OverPlainNntpThePasswordIsWithheldUnlessAllowedAndThenINNWantsTls) {
  const ProbeResult withheld = Probe(server.plain_port(), false, LoginsOf(AccountLine()));
  ASSERT_EQ(withheld.outcome, ProbeOutcome::kAnswered);
  EXPECT_EQ(withheld.facts.login, LoginAttempt::kWithheld);
  EXPECT_FALSE(withheld.facts.groups[1].answered);
  // Allowed for the host, it is sent; INN takes a password only inside TLS (483).
  const ProbeResult sent =
      Probe(server.plain_port(), false, LoginsOf(AccountLine(), {"127.0.0.1"}));
  ASSERT_EQ(sent.outcome, ProbeOutcome::kAnswered);
  EXPECT_EQ(sent.facts.login, LoginAttempt::kRejected);
  EXPECT_FALSE(sent.facts.groups[1].answered);
  EXPECT_EQ(sent.facts.groups[0].count, inn::kBusyGroupArticles);
}

}  // namespace
}  // namespace orvandel::test_support
