// What the engine's probe learns beside the row: capabilities (and MODE READER for a server in
// transit mode), login required, posting, latency, and each newsgroup's numbers and oldest
// article date, by HDR where listed, XHDR where nothing is listed, and HEAD after either. The
// row a server that lists nothing gives stays the row of today's conversation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/net/conversation_engine.h"
#include "app/scan/probe.h"
#include "app/scan/probe_conversation.h"
#include "tests/support/engine_driver.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/fake_nntps_server.h"
#include "tests/support/script_reply.h"
#include "tests/support/temp_dir.h"

namespace orvandel {
namespace {

using test_support::FakeEnd;
using test_support::FakeLine;
using test_support::FakeLines;
using test_support::FakeNntpServer;
using test_support::FakeReply;
using test_support::NntpScript;
using test_support::WithReply;
using Lines = std::vector<std::string>;

// This order is the order of the GROUP commands and of facts.groups: index 0 holds articles, index
// 1 has no scripted reply and comes out as not carried, index 2 is carried but empty.
const std::vector<std::string> kGroups = {"alt.test", "alt.none", "alt.zero"};
constexpr int64_t kFirstArticleDate = 1797899400;  // Tue, 22 Dec 2026 00:30:00 +0000

const Lines kReaderCapabilities = {"101 Capability list:",
                                   "VERSION 2",
                                   "IMPLEMENTATION INN 2.7.1",
                                   "READER",
                                   "POST",
                                   "AUTHINFO USER",
                                   "HDR",
                                   "OVER",
                                   "LIST ACTIVE COUNTS",
                                   "STARTTLS",
                                   "COMPRESS DEFLATE",
                                   "."};

NntpScript Answering() {
  NntpScript script;
  script.greeting = FakeLine("200 news.test ready");
  script.groups["alt.test"] = FakeLine("211 1500 1000 2622 alt.test");
  script.groups["alt.zero"] = FakeLine("211 0 1 0 alt.zero");
  return script;
}

// One probe seen from both ends: what it returned, and the commands the server received, in order.
struct Probed {
  ProbeResult result;
  Lines commands;
};

// Probes a server of `script` for kGroups, the request as `adjust` leaves it.
Probed ProbeWith(const NntpScript& script, const std::function<void(ProbeRequest&)>& adjust) {
  // The server must exist before the request, because its port goes into the entry. It also
  // outlives the engine declared below, as locals are destroyed in reverse order.
  FakeNntpServer server(script);
  ProbeRequest request = ProbeRequestFor("server.test", ServerEntry{"127.0.0.1", server.port()});
  request.read_timeout_ms = 2000;
  request.groups = kGroups;
  // Running after the defaults are set lets a caller override them, the time-out and the groups
  // included.
  adjust(request);
  ConversationEngine engine(SystemResolve, 1);
  Probed probed;
  probed.result =
      test_support::RunOnEngine<ProbeResult>(engine, [&](AsyncLineConnection& connection) {
        return ProbeOn(connection, request, [] { return false; });
      });
  // Waiting for the connections to close makes the command list read next final. EXPECT is used
  // because ASSERT cannot return from a function that yields a value.
  EXPECT_TRUE(server.WaitAllClosed());
  probed.commands = server.commands();
  return probed;
}

// With learn_facts false the probe holds the plain conversation of GROUPs and LIST, whose row is
// what the fuller probe is compared with.
Probed Probe(const NntpScript& script, bool learn_facts = true) {
  return ProbeWith(script, [&](ProbeRequest& request) { request.learn_facts = learn_facts; });
}

// Equal cells, but for the speed text, which is a time measured.
void ExpectSameCells(const ResultRow& row, const ResultRow& today) {
  // A size mismatch stops here, before the loop could index past the shorter row.
  ASSERT_EQ(row.size(), today.size());
  for (size_t cell = 0; cell < row.size(); ++cell) {
    if (cell != kSpeedCell) {
      EXPECT_EQ(row[cell], today[cell]) << "cell " << cell;
    }
  }
}

// Runs one script without and with the facts and requires equal rows. XHDR goes out behind all
// three GROUPs, but HEAD follows for alt.test alone: XHDR gave it no date, and its GROUP reply
// named 1000 as the first article, hence "head 1000".
TEST(ProbeFacts, AServerThatListsNothingKeepsTodaysRowAndGivesItsOldestDateByHead) {
  const NntpScript script =
      WithReply(Answering(), "head",
                FakeLines({"221 1000 <a@b> head", "From: a@b",
                           "Date: Tue, 22 Dec 2026 00:30:00 +0000", "Subject: first", "."}));
  const Probed today = Probe(script, false);
  const Probed probed = Probe(script);
  EXPECT_EQ(today.commands, (Lines{"group alt.test", "group alt.none", "group alt.zero", "list"}));
  // The date question goes with each GROUP, of the article it makes current.
  EXPECT_EQ(probed.commands,
            (Lines{"capabilities", "group alt.test", "xhdr Date", "head 1000", "group alt.none",
                   "xhdr Date", "group alt.zero", "xhdr Date", "list"}));
  EXPECT_EQ(probed.result.outcome, ProbeOutcome::kAnswered);
  ExpectSameCells(probed.result.row, today.result.row);
  EXPECT_EQ(probed.result.found, today.result.found);
  const ServerFacts& facts = probed.result.facts;
  EXPECT_FALSE(facts.capabilities.listed);
  EXPECT_EQ(facts.access, ServerAccess::kOpen);
  EXPECT_EQ(facts.posting, true);  // from the greeting's 200
  EXPECT_TRUE(facts.connect_ms.has_value());
  EXPECT_TRUE(facts.greeting_ms.has_value());
  ASSERT_EQ(facts.groups.size(), 3u);
  EXPECT_EQ(facts.groups[0], (GroupFacts{true, 1500, 1000, 2622, kFirstArticleDate}));
  EXPECT_EQ(facts.groups[1], GroupFacts{});                     // 411: not carried
  EXPECT_EQ(facts.groups[2], (GroupFacts{true, 0, 1, 0, {}}));  // empty: no date asked
}

// With HDR in the list the date question is "hdr Date" in place of XHDR, and no HEAD follows
// because the HDR reply holds a readable date.
TEST(ProbeFacts, AListingServerIsAskedHdrAndPostsAsPostSays) {
  NntpScript script = WithReply(Answering(), "capabilities", FakeLines(kReaderCapabilities));
  script.greeting = FakeLine("201 news.test ready");  // POST listed outweighs the greeting
  script =
      WithReply(script, "hdr",
                FakeLines({"225 headers follow", "1000 Tue, 22 Dec 2026 00:30:00 +0000", "."}));
  const Probed probed = Probe(script);
  EXPECT_EQ(probed.commands, (Lines{"capabilities", "group alt.test", "hdr Date", "group alt.none",
                                    "hdr Date", "group alt.zero", "hdr Date", "list"}));
  EXPECT_EQ(probed.result.outcome, ProbeOutcome::kAnswered);
  EXPECT_EQ(probed.result.row[kPostingCell], "No");  // the row keeps the greeting's word
  const ServerFacts& facts = probed.result.facts;
  EXPECT_EQ(facts.posting, true);
  EXPECT_TRUE(facts.capabilities.listed);
  EXPECT_EQ(facts.capabilities.implementation, "INN 2.7.1");
  EXPECT_TRUE(facts.capabilities.authinfo_user);
  EXPECT_TRUE(facts.capabilities.starttls);
  EXPECT_EQ(facts.capabilities.list_keywords, (Lines{"ACTIVE", "COUNTS"}));
  EXPECT_EQ(facts.groups[0].oldest_date, kFirstArticleDate);
}

// A list without POST overrules the 200 greeting in the facts, while the row still says Yes. An
// HDR reply whose date does not parse sends the probe on to HEAD, as a missing reply would.
TEST(ProbeFacts, WithoutPostListedNoPostingAndWithoutADateTheHeadersAreRead) {
  Lines listed = kReaderCapabilities;
  listed.erase(std::find(listed.begin(), listed.end(), "POST"));
  NntpScript script = WithReply(Answering(), "capabilities", FakeLines(listed));
  script = WithReply(script, "hdr", FakeLines({"225 headers follow", "1000 not a date", "."}));
  // The Date header is folded: a line that starts with a space continues the one before. Unless
  // the two are joined, the time 00:30:00 is lost and the date cannot match.
  script = WithReply(script, "head",
                     FakeLines({"221 1000 <a@b>", "Date: Tue, 22 Dec 2026", " 00:30:00 GMT", "."}));
  const Probed probed = Probe(script);
  EXPECT_EQ(probed.commands,
            (Lines{"capabilities", "group alt.test", "hdr Date", "head 1000", "group alt.none",
                   "hdr Date", "group alt.zero", "hdr Date", "list"}));
  EXPECT_EQ(probed.result.row[kPostingCell], "Yes");
  EXPECT_EQ(probed.result.facts.posting, false);
  EXPECT_EQ(probed.result.facts.groups[0].oldest_date, kFirstArticleDate);
}

// The first list has MODE-READER but no READER, so the probe sends MODE READER and asks
// CAPABILITIES again; the facts come from the second list, which also brings HDR into use. No HDR
// reply is scripted, so HEAD follows, for article 1, the first in "211 3 1 3".
TEST(ProbeFacts, ATransitServerIsSwitchedToReadingAndCountedAfterModeReader) {
  // std::function copies the lambda it holds, so the flag sits behind a shared pointer: copies of
  // the script then see the same state.
  auto reading = std::make_shared<std::atomic<bool>>(false);
  NntpScript script;
  script.greeting = FakeLine("200 transit ready");
  script.custom = [reading](const std::string& line) -> std::optional<FakeReply> {
    if (line == "capabilities")
      return *reading ? FakeLines({"101 list", "VERSION 2", "READER", "HDR", "."})
                      : FakeLines({"101 list", "VERSION 2", "MODE-READER", "IHAVE", "."});
    if (line == "mode reader") {
      *reading = true;
      return FakeLine("201 reader ready, no posting");
    }
    // Before the switch this newsgroup answers 500, so a GROUP sent too early would leave found at
    // 0.
    if (line == "group alt.test")
      return *reading ? FakeLine("211 3 1 3 alt.test") : FakeLine("500 what?");
    return std::nullopt;
  };
  const Probed probed = Probe(script);
  EXPECT_EQ(probed.commands,
            (Lines{"capabilities", "mode reader", "capabilities", "group alt.test", "hdr Date",
                   "head 1", "group alt.none", "hdr Date", "group alt.zero", "hdr Date", "list"}));
  EXPECT_EQ(probed.result.outcome, ProbeOutcome::kAnswered);
  EXPECT_EQ(probed.result.found, 1);
  // The cell is the count, then last minus first: 3 articles, and 3 - 1 = 2.
  EXPECT_EQ(probed.result.row[kFirstGroupCell], "3 to 2");
  EXPECT_TRUE(probed.result.facts.capabilities.reader);
  EXPECT_EQ(probed.result.facts.posting, false);  // POST not listed after MODE READER
}

// Access and outcome are separate answers. A 480 to GROUP or to MODE READER leaves the probe
// answered and a 502 greeting makes it refused, yet the access is kLoginRequired in all three
// cases.
TEST(ProbeFacts, LoginRequiredIsItsOwnOutcome) {
  struct Case {
    const char* name;
    NntpScript script;
    ProbeOutcome outcome;
  };
  NntpScript transit = WithReply(Answering(), "capabilities",
                                 FakeLines({"101 list", "VERSION 2", "MODE-READER", "."}));
  const Case cases[] = {
      {"GroupAnswers480", WithReply(Answering(), "group", FakeLine("480 authentication required")),
       ProbeOutcome::kAnswered},
      {"ModeReaderAnswers480", WithReply(transit, "mode", FakeLine("480 authentication required")),
       ProbeOutcome::kAnswered},
      {"GreetingIs502", WithReply(Answering(), "group", FakeLine("unused")),
       ProbeOutcome::kRefused},
  };
  // Copied by value, since the array is const and the 502 case replaces its greeting.
  for (Case c : cases) {
    if (std::string(c.name) == "GreetingIs502")
      c.script.greeting = FakeLine("502 no permission");
    const Probed probed = Probe(c.script);
    EXPECT_EQ(probed.result.outcome, c.outcome) << c.name;
    EXPECT_EQ(probed.result.facts.access, ServerAccess::kLoginRequired) << c.name;
  }
}

TEST(ProbeFacts, AReplyOutOfStepEndsTheQuestionsAboutFactsNotTheProbe) {
  // A capability list without its end line, longer than any real one.
  Lines endless = {"101 list"};
  // With the status line this makes 301 lines and no closing dot, so the reply cannot be taken as
  // a complete list.
  for (int i = 0; i < 300; ++i)
    endless.push_back("X-LABEL-" + std::to_string(i));
  const NntpScript script = WithReply(Answering(), "capabilities", FakeLines(endless));
  const Probed probed = Probe(script);
  EXPECT_FALSE(probed.result.facts.capabilities.listed);
  // No HDR, XHDR or HEAD was sent: their replies could not be told from the list's lines.
  for (const std::string& command : probed.commands)
    EXPECT_TRUE(command == "capabilities" || command.starts_with("group") || command == "list")
        << command;
}

// A server that wants a login for alt.test: 480 until AUTHINFO USER ann / PASS secret.
NntpScript WantsALogin() {
  // One flag remembers that USER was given, the other that the login succeeded. Copies of the
  // script share both, so a login would carry over to a later probe of the same script; the tests
  // call WantsALogin anew for each probe.
  auto user = std::make_shared<std::atomic<bool>>(false);
  auto in = std::make_shared<std::atomic<bool>>(false);
  NntpScript script = Answering();
  script.custom = [user, in](const std::string& line) -> std::optional<FakeReply> {
    if (line == "authinfo user ann") {
      *user = true;
      return FakeLine("381 password required");
    }
    // PASS succeeds only after USER and with the exact password; a wrong one clears the login flag
    // and gets 481.
    if (line.starts_with("authinfo pass ")) {
      *in = *user && line == "authinfo pass secret";
      return *in ? FakeLine("281 welcome") : FakeLine("481 no");
    }
    if (line == "group alt.test" && !*in)
      return FakeLine("480 authentication required");
    return std::nullopt;
  };
  return script;
}

Probed ProbeWithLogin(const NntpScript& script, const std::string& password, bool in_clear) {
  return ProbeWith(script, [&](ProbeRequest& request) {
    request.login = NetrcLogin{"ann", password};
    request.password_in_clear = in_clear;
  });
}

// XHDR goes out with the first GROUP in spite of its 480, so after the login the pair is sent
// again, now followed by HEAD. The later newsgroups are asked once, on the logged-in connection.
TEST(ProbeFacts, AGroupThatWantsALoginIsAskedAgainAfterIt) {
  const Probed probed = ProbeWithLogin(WantsALogin(), "secret", true);
  EXPECT_EQ(probed.commands,
            (Lines{"capabilities", "group alt.test", "xhdr Date", "authinfo user ann",
                   "authinfo pass secret", "group alt.test", "xhdr Date", "head 1000",
                   "group alt.none", "xhdr Date", "group alt.zero", "xhdr Date", "list"}));
  EXPECT_EQ(probed.result.facts.login, LoginAttempt::kAccepted);
  // An accepted login does not turn the access into open: the field tells what the server demands,
  // not what this probe reached.
  EXPECT_EQ(probed.result.facts.access, ServerAccess::kLoginRequired);
  // alt.zero answered 211 as well, yet an empty newsgroup does not count as found.
  EXPECT_EQ(probed.result.found, 1);
  EXPECT_EQ(probed.result.row[kFirstGroupCell], "1500 to 1622");
}

TEST(ProbeFacts, APasswordIsNotSentOverPlainNntpUnlessTheUserSaidYes) {
  // Without the consent not even AUTHINFO USER is sent, and the probe still goes on to the other
  // newsgroups and LIST.
  const Probed withheld = ProbeWithLogin(WantsALogin(), "secret", false);
  EXPECT_EQ(withheld.commands,
            (Lines{"capabilities", "group alt.test", "xhdr Date", "group alt.none", "xhdr Date",
                   "group alt.zero", "xhdr Date", "list"}));
  EXPECT_EQ(withheld.result.facts.login, LoginAttempt::kWithheld);
  EXPECT_EQ(withheld.result.facts.access, ServerAccess::kLoginRequired);
  EXPECT_EQ(withheld.result.found, 0);

  // A refused login costs two commands and no retry: CAPABILITIES 1, alt.test 2, AUTHINFO 2, the
  // other two newsgroups 4 and LIST 1 make ten.
  const Probed rejected = ProbeWithLogin(WantsALogin(), "wrong", true);
  EXPECT_EQ(rejected.result.facts.login, LoginAttempt::kRejected);
  EXPECT_EQ(rejected.result.found, 0);
  EXPECT_EQ(rejected.commands.size(), 10u);  // no second GROUP after a refused login
}

TEST(ProbeFacts, InsideTlsThePasswordGoesOnlyWhereTheCertificateVerified) {
  test_support::NntpsScript script;
  // The reply stays 480 even after the login, so this test judges the login attempt and not the
  // newsgroup's numbers.
  script.groups["alt.test"] = "480 authentication required";
  script.replies["authinfo user ann"] = "381 password required";
  script.replies["authinfo pass secret"] = "281 welcome";
  test_support::TempDir dir;
  // The server's own certificate is written out as the file to trust, which lets a self-signed
  // certificate verify in the first case.
  test_support::WriteBytes(dir.File("server.pem"),
                           test_support::FakeNntpsServer::SelfSigned().CertificatePem());
  struct Case {
    bool trusted;
    bool in_clear;
    LoginAttempt login;
  };
  // A verified certificate is enough without the consent; an unverified one withholds the password
  // unless the consent is given.
  const Case cases[] = {{true, false, LoginAttempt::kAccepted},
                        {false, false, LoginAttempt::kWithheld},
                        {false, true, LoginAttempt::kAccepted}};
  for (const Case& c : cases) {
    test_support::FakeNntpsServer server(script);
    ProbeRequest request =
        ProbeRequestFor("nntps://127.0.0.1", ServerEntry{"127.0.0.1", server.port(), /*tls=*/true});
    request.read_timeout_ms = 2000;
    request.groups = kGroups;
    request.login = NetrcLogin{"ann", "secret"};
    request.password_in_clear = c.in_clear;
    // The other two cases keep the request's default TLS setting, under which this self-signed
    // certificate does not verify.
    if (c.trusted)
      request.tls_context = TlsContext::TrustingFile(dir.File("server.pem"));
    ConversationEngine engine(SystemResolve, 1);
    const ProbeResult result =
        test_support::RunOnEngine<ProbeResult>(engine, [&](AsyncLineConnection& connection) {
          return ProbeOn(connection, request, [] { return false; });
        });
    EXPECT_EQ(result.outcome, ProbeOutcome::kAnswered) << c.trusted << c.in_clear;
    EXPECT_EQ(result.facts.login, c.login) << c.trusted << c.in_clear;
    EXPECT_EQ(result.facts.access, ServerAccess::kLoginRequired);
  }
}

}  // namespace
}  // namespace orvandel
