// The probe's conversation on the engine's loops, without the server's facts: scripted servers,
// plain and inside TLS, and the outcome, row, found count, refusal text, certificate verdict and
// commands on the wire each gives. Then the bounds: status lines far over NNTP's, and the server
// time-out bounding the connection attempt.
#include "app/scan/probe_conversation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/net/conversation_engine.h"
#include "app/scan/probe.h"
#include "tests/support/engine_probe.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/fake_nntps_server.h"
#include "tests/support/silent_address.h"

// Table rows leave their trailing fields at the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace orvandel {
namespace {

using test_support::FakeEnd;
using test_support::FakeLine;
using test_support::FakeListing;
using test_support::FakeNntpServer;
using test_support::FakeNntpsServer;
using test_support::FakeReply;
using test_support::FakeSilence;
using test_support::NntpScript;
using test_support::NntpsScript;
using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

// The order fixes the last three cells of a row and the order of the GROUP commands. The plain
// script knows alt.test with articles and alt.zero without, and leaves alt.none unknown; the TLS
// script knows alt.test alone.
const std::vector<std::string> kGroups = {"alt.test", "alt.none", "alt.zero"};

ProbeRequest RequestFor(uint16_t port, bool tls, int64_t timeout_ms) {
  ProbeRequest request =
      ProbeRequestFor((tls ? "nntps://127.0.0.1:" : "127.0.0.1:") + std::to_string(port),
                      ServerEntry{"127.0.0.1", port, tls});
  // The server's port differs from run to run, so the entry, which becomes the row's host cell, is
  // replaced by a fixed text. This comes after the request is built and does not change where the
  // probe connects: the TLS verdict still names 127.0.0.1.
  request.entry = tls ? "nntps://server.test" : "server.test";  // the same row both ways
  request.read_timeout_ms = timeout_ms;
  request.groups = kGroups;
  request.learn_facts = false;  // the conversation both probes hold; the facts are the engine's
  return request;
}

ProbeResult ProbeOnEngine(ConversationEngine& engine, const ProbeRequest& request,
                          bool halted = false) {
  return test_support::ProbeOnEngine(engine, request, halted);
}

using Cells = std::vector<std::optional<std::string>>;
using Lines = std::vector<std::string>;
// The speed cell's place in Cells: present (its text a time measured) or not.
const std::optional<std::string> kSpeed = "<speed>";

// What a probe gave: outcome, row (host, banner, speed, posting, then each wanted newsgroup),
// found count and refusal text.
struct Expected {
  ProbeOutcome outcome;
  Cells row;
  // Counts the wanted newsgroups that hold articles, not the cells filled: alt.zero fills its cell
  // with "0 to -1" and is not counted.
  int32_t found = 0;
  std::string greeting_text;
};

// Compares a result cell by cell, so that a failure names the cell. The speed is a measured time
// and cannot be known ahead, so it is checked for presence alone.
void ExpectResult(const ProbeResult& result, const Expected& expected) {
  EXPECT_EQ(result.outcome, expected.outcome);
  // The sizes must agree before the loop indexes both rows. A failed ASSERT leaves this helper but
  // not the test that called it.
  ASSERT_EQ(result.row.size(), expected.row.size());
  for (size_t cell = 0; cell < result.row.size(); ++cell) {
    if (expected.row[cell] == kSpeed)
      EXPECT_TRUE(result.row[cell].has_value()) << "cell " << cell;
    else
      EXPECT_EQ(result.row[cell], expected.row[cell]) << "cell " << cell;
  }
  // The number and its cell must come and go together: a probe that fails in the listing has
  // neither.
  EXPECT_EQ(result.speed.has_value(), expected.row[kSpeedCell] == kSpeed);
  EXPECT_EQ(result.found, expected.found);
  EXPECT_EQ(result.greeting_text, expected.greeting_text);
}

// Builds the script of a server that answers well, then lets `change` alter it. The change runs
// last, so it can replace a default reply. The parameter is a plain function pointer, which a
// lambda converts to as long as it captures nothing.
NntpScript Answering(void (*change)(NntpScript&) = nullptr) {
  NntpScript script;
  script.greeting = FakeLine("200 news.test ready");
  script.groups["alt.test"] = FakeLine("211 1500 1000 2622 alt.test");
  script.groups["alt.zero"] = FakeLine("211 0 1 0 alt.zero");
  if (change != nullptr)
    change(script);
  return script;
}

// Each wanted newsgroup asked, then the listing; no "quit".
const Lines kEveryCommand = {"group alt.test", "group alt.none", "group alt.zero", "list"};
// Four fixed cells (host, banner, speed, posting) and one for each of the three wanted newsgroups,
// all without a value.
const Cells kEmptyRow(7);
// A newsgroup's cell runs from the count the server gives to the highest number less the lowest.
// "211 1500 1000 2622" gives 1500 and 2622 - 1000 = 1622; "211 0 1 0" gives 0 and 0 - 1 = -1. The
// 411 for alt.none leaves its cell without a value.
const Cells kAnsweredRow = {"server.test",  "news.test ready", kSpeed,   "Yes",
                            "1500 to 1622", std::nullopt,      "0 to -1"};
const Expected kAnswered = {ProbeOutcome::kAnswered, kAnsweredRow, 1};
// The listing failed: the cells so far stay.
const Expected kFailedInTheListing = {ProbeOutcome::kFailed,
                                      {"server.test", "news.test ready", std::nullopt, "Yes",
                                       "1500 to 1622", std::nullopt, "0 to -1"},
                                      1};
// Differs from kFailedAtOnce in the outcome alone: here the server sent something that is no
// greeting, or closed without one, while there the reading itself failed or timed out.
const Expected kUnreadable = {ProbeOutcome::kUnreadableGreeting, kEmptyRow};
const Expected kFailedAtOnce = {ProbeOutcome::kFailed, kEmptyRow};

struct PlainCase {
  const char* name;
  NntpScript script;
  Expected expected;
  Lines commands;  // what the server received
  // Zero means no time-out and a negative value fails the probe at once. The rows that must run
  // into the time-out use 300 to keep the test short.
  int64_t timeout_ms = 1000;
  bool halted = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it the
// report would show the bytes of the struct.
void PrintTo(const PlainCase& c, std::ostream* out) {
  *out << c.name;
}

class ProbeOfAScriptedServer : public ::testing::TestWithParam<PlainCase> {
 protected:
  ConversationEngine& Engine() { return engine_; }

 private:
  // Each test's own: an engine kept for the whole run would keep its threads into other tests.
  ConversationEngine engine_{SystemResolve, 2};
};

TEST_P(ProbeOfAScriptedServer, GivesItsResultAndSendsItsCommands) {
  const PlainCase& c = GetParam();
  FakeNntpServer server(c.script);
  const ProbeResult result =
      ProbeOnEngine(Engine(), RequestFor(server.port(), false, c.timeout_ms), c.halted);
  ExpectResult(result, c.expected);
  // A plain connection has no certificate, so the row must hold no verdict, not even a failed one.
  EXPECT_FALSE(result.row.tls.has_value());
  // Once the connections are closed the server has received all it will, so the command list can
  // be compared without racing its thread.
  ASSERT_TRUE(server.WaitAllClosed());
  EXPECT_EQ(server.commands(), c.commands);
  // One connection; one closed at once may be accepted after the probe has returned.
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (server.connections() != 1 && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(server.connections(), 1);
}

// The fields are given by position: name, script, expected result, commands, then time-out and
// halted where they differ from the defaults. An empty command list says that the server received
// nothing, as after a refusal, where the probe asks no questions.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ProbeOfAScriptedServer,
    ::testing::Values(
        PlainCase{"Answers", Answering(), kAnswered, kEveryCommand},
        PlainCase{"NoPosting",
                  Answering([](NntpScript& s) { s.greeting = FakeLine("201 ready (no posting)"); }),
                  {ProbeOutcome::kAnswered,
                   {"server.test", "ready (no posting)", kSpeed, "No", "1500 to 1622", std::nullopt,
                    "0 to -1"},
                   1},
                  kEveryCommand},
        PlainCase{"Refuses",
                  Answering([](NntpScript& s) { s.greeting = FakeLine("502 access denied"); }),
                  {ProbeOutcome::kRefused, kEmptyRow, 0, "access denied"},
                  {}},
        PlainCase{"NoGreeting",
                  Answering([](NntpScript& s) {
                    // Closing before a line was sent makes the greeting unreadable. The silent
                    // server in a later row fails instead, because there the read times out.
                    s.greeting = FakeReply{"", FakeEnd::kClose};
                  }),
                  kUnreadable,
                  {}},
        PlainCase{"EmptyGreeting",
                  Answering([](NntpScript& s) { s.greeting = FakeLine(""); }),
                  kUnreadable,
                  {}},
        PlainCase{
            "BinaryJunk",
            Answering([](NntpScript& s) { s.greeting = FakeReply{"\x01\xfe\x00\x80junk\r\n"s}; }),
            kUnreadable,
            {}},
        PlainCase{"SilentGreeting",
                  Answering([](NntpScript& s) { s.greeting = FakeSilence(); }),
                  kFailedAtOnce,
                  {},
                  300},
        PlainCase{"GreetingWithoutLineEnd",
                  Answering([](NntpScript& s) {
                    // The text would be a good greeting, but its end never comes and the
                    // connection stays open, so the line is not taken and the time-out ends the
                    // probe. The next row sends the same text and closes, which makes it a line.
                    s.greeting = FakeReply{"200 ready", FakeEnd::kStall};
                  }),
                  kFailedAtOnce,
                  {},
                  300},
        // A last line without its end is a line; the server's end fails every question after it,
        // and the listing's end is the stream's.
        PlainCase{
            "GreetingEndsTheStreamWithoutLineEnd",
            Answering([](NntpScript& s) {
              s.greeting = FakeReply{"200 ready", FakeEnd::kClose};
            }),
            {ProbeOutcome::kAnswered,
             {"server.test", "ready", kSpeed, "Yes", std::nullopt, std::nullopt, std::nullopt}},
            {}},
        PlainCase{"GreetingInPiecesSplitInsideCrLf",
                  Answering([](NntpScript& s) {
                    s.greeting = FakeLine("200 slow but sure");
                    // From offset 10 on, the bytes come with gaps between them, so the CR and the
                    // LF may arrive in different reads. They must still count as one line end; an
                    // extra empty line would be taken for the first GROUP reply.
                    s.greeting.byte_gap_ms = 5;
                    s.greeting.gap_from = 10;
                  }),
                  {ProbeOutcome::kAnswered,
                   {"server.test", "slow but sure", kSpeed, "Yes", "1500 to 1622", std::nullopt,
                    "0 to -1"},
                   1},
                  kEveryCommand},
        PlainCase{"GreetingTricklesPastTheTimeOut",
                  Answering([](NntpScript& s) {
                    s.greeting = FakeLine("200 news server ready, slowly");
                    // The 31 bytes with their line end take about 1.2 s at 40 ms each, though no
                    // single gap comes near the 300 ms. The probe fails only if the time-out
                    // bounds the whole line; one that started again at each byte would let the
                    // greeting through.
                    s.greeting.byte_gap_ms = 40;
                  }),
                  kFailedAtOnce,
                  {},
                  300},
        PlainCase{"CrOnlyLineEnds",
                  Answering([](NntpScript& s) {
                    // After this CR the server waits for a command. A reader that held the line
                    // back until it saw whether an LF follows would wait until the time-out, so a
                    // CR has to end the line by itself.
                    s.greeting = FakeReply{"200 cr only\r"};
                    // Gives the cell "5 to 8": the count 5, then 9 - 1 = 8.
                    s.groups["alt.test"] = FakeReply{"211 5 1 9 alt.test\r"};
                    s.list = FakeReply{"215 list\rgroup.0 10 1 y\r.\r"};
                  }),
                  {ProbeOutcome::kAnswered,
                   {"server.test", "cr only", kSpeed, "Yes", "5 to 8", std::nullopt, "0 to -1"},
                   1},
                  kEveryCommand},
        PlainCase{"GroupReplyMissing",
                  Answering([](NntpScript& s) { s.groups["alt.test"] = FakeSilence(); }),
                  {ProbeOutcome::kFailed,
                   {"server.test", "news.test ready", std::nullopt, "Yes", std::nullopt,
                    std::nullopt, std::nullopt}},
                  {"group alt.test"},
                  300},
        PlainCase{"GroupNumbersNotNumeric",
                  Answering([](NntpScript& s) {
                    // A reply with code 211 but no usable count leaves that cell without a value
                    // and the newsgroup uncounted. The conversation goes on, so the remaining
                    // commands are still sent.
                    s.groups["alt.test"] = FakeLine("211 many 1000 2622 alt.test");
                  }),
                  {ProbeOutcome::kAnswered,
                   {"server.test", "news.test ready", kSpeed, "Yes", std::nullopt, std::nullopt,
                    "0 to -1"}},
                  kEveryCommand},
        PlainCase{
            "ResetRightAfterTheGreeting",
            Answering([](NntpScript& s) { s.greeting = FakeLine("200 ready", FakeEnd::kReset); }),
            {ProbeOutcome::kFailed,
             {"server.test", "ready", std::nullopt, "Yes", std::nullopt, std::nullopt,
              std::nullopt}},
            {}},
        PlainCase{
            "ResetMidListing", Answering([](NntpScript& s) {
              // A reset in the listing is a failure, unlike an orderly close, which a later row
              // accepts as the listing's end. What was learned before it stays in the row: the
              // banner, the posting answer and the newsgroups, but no speed.
              s.list = FakeReply{"215 list follows\r\ngroup.0 10 1 y\r\ngrou", FakeEnd::kReset};
            }),
            kFailedInTheListing, kEveryCommand},
        PlainCase{"ListingLineWithoutEnd", Answering([](NntpScript& s) {
                    // The listing's last line never ends and the connection stays open, so the
                    // read runs into the 300 ms.
                    s.list = FakeReply{"215 list follows\r\ngroup.0 10", FakeEnd::kStall};
                  }),
                  kFailedInTheListing, kEveryCommand, 300},
        PlainCase{"ListingLineOverOneMebibyte", Answering([](NntpScript& s) {
                    // 1100000 bytes without a line end exceed the limit of one mebibyte, 1048576,
                    // so the probe fails on the length. The buffer would otherwise grow for as
                    // long as a server kept sending.
                    s.list = FakeReply{"215 list follows\r\n" + std::string(1100000, 'x'),
                                       FakeEnd::kStall};
                  }),
                  kFailedInTheListing, kEveryCommand},
        PlainCase{"ListingLinesOfAMebibyte", Answering([](NntpScript& s) {
                    // Each long line holds 1048576 bytes before its line end, which is just within
                    // the limit and must pass. The text has no "." line, so the probe has to
                    // finish the listing without one.
                    s.list =
                        FakeReply{"215 list follows\r\n" + std::string((1 << 20), 'l') + "\r\n",
                                  FakeEnd::kRepeat};
                  }),
                  kAnswered, kEveryCommand},
        PlainCase{"LongListingWithoutEndLine",
                  Answering([](NntpScript& s) { s.list = FakeListing(150, false); }), kAnswered,
                  kEveryCommand},
        PlainCase{"ListingEndsWithTheStream",
                  Answering([](NntpScript& s) { s.list = FakeListing(5, false, FakeEnd::kClose); }),
                  kAnswered, kEveryCommand},
        PlainCase{"ListingEndLineInPieces", Answering([](NntpScript& s) {
                    s.list = FakeListing(3);
                    s.list.byte_gap_ms = 2;
                    // The reply is 69 bytes long: 18 for the status line, 16 for each of three
                    // newsgroups and 3 for the end line. Offset 40 lies in the second newsgroup's
                    // line, so the end line too is sent in pieces and must be recognized across
                    // reads.
                    s.list.gap_from = 40;
                  }),
                  kAnswered, kEveryCommand},
        PlainCase{"ListRefusedKeptOpen",
                  Answering([](NntpScript& s) { s.list = FakeLine("502 no list"); }), kAnswered,
                  kEveryCommand},
        PlainCase{"EveryReplyLate", Answering([](NntpScript& s) { s.reply_delay_ms = 30; }),
                  kAnswered, kEveryCommand},
        PlainCase{"NoTimeOut", Answering([](NntpScript& s) { s.reply_delay_ms = 30; }), kAnswered,
                  kEveryCommand, 0},
        PlainCase{"NegativeTimeOut", Answering(), kFailedAtOnce, {}, -1000},
        PlainCase{"HaltedRightAfterConnecting",
                  Answering(),
                  {ProbeOutcome::kHalted, kEmptyRow},
                  {},
                  1000,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

struct TlsCase {
  const char* name;
  NntpsScript script;
  Expected expected;
  bool verdict;  // the row holds the certificate's verdict: the handshake was made
  int64_t timeout_ms = 2000;
};

// Counterpart of Answering for the TLS server, whose script takes the greeting and the GROUP
// replies as plain text without a line end.
NntpsScript AnsweringInTls(void (*change)(NntpsScript&) = nullptr) {
  NntpsScript script;
  script.greeting = "200 tls.test ready";
  script.groups["alt.test"] = "211 1500 1000 2622 alt.test";
  if (change != nullptr)
    change(script);
  return script;
}

void PrintTo(const TlsCase& c, std::ostream* out) {
  *out << c.name;
}

// alt.zero is not in the TLS script, so its cell has no value here, where the plain row shows "0
// to -1".
const Expected kAnsweredInTls = {ProbeOutcome::kAnswered,
                                 {"nntps://server.test", "tls.test ready", kSpeed, "Yes",
                                  "1500 to 1622", std::nullopt, std::nullopt},
                                 1};

class ProbeOfAScriptedTlsServer : public ::testing::TestWithParam<TlsCase> {};

TEST_P(ProbeOfAScriptedTlsServer, GivesItsResultAndVerdict) {
  const TlsCase& c = GetParam();
  ConversationEngine engine(SystemResolve, 2);
  FakeNntpsServer server(c.script);
  const ProbeResult result = ProbeOnEngine(engine, RequestFor(server.port(), true, c.timeout_ms));
  ExpectResult(result, c.expected);
  // The server's own count confirms the verdict from the other side: a verdict must come from a
  // completed handshake, and a stalled, junk or reset one must not be counted.
  EXPECT_EQ(server.handshakes(), c.verdict ? 1 : 0);
  // Has to stop the test when it fails, because the lines below read through the optional.
  ASSERT_EQ(result.row.tls.has_value(), c.verdict);
  if (c.verdict) {
    // The system does not trust the test's certificate; the probe goes on all the same.
    EXPECT_FALSE(result.row.tls->verified);
    // The name checked is the address that was connected to, not server.test from the entry.
    EXPECT_EQ(result.row.tls->name, "127.0.0.1");
    // The whole list is compared, so a second problem, such as a name that does not match, would
    // fail the test.
    EXPECT_EQ(result.row.tls->problems, std::vector<std::string>{"self-signed"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ProbeOfAScriptedTlsServer,
    ::testing::Values(TlsCase{"Answers", AnsweringInTls(), kAnsweredInTls, true},
                      // Refused inside TLS, the row is empty but for the verdict.
                      TlsCase{"Refuses",
                              AnsweringInTls([](NntpsScript& s) {
                                s.greeting = "502 no readers here";
                              }),
                              {ProbeOutcome::kRefused, kEmptyRow, 0, "no readers here"},
                              true},
                      TlsCase{"LongListing", AnsweringInTls([](NntpsScript& s) {
                                // Unlike the greeting, the listing is sent as written here, so it
                                // carries its own status line, line ends and final ".".
                                s.listing = "215 list follows\r\n";
                                for (int k = 0; k < 300; ++k)
                                  s.listing += "group." + std::to_string(k) + " 10 1 y\r\n";
                                s.listing += ".\r\n";
                              }),
                              kAnsweredInTls, true},
                      TlsCase{"StalledHandshake", AnsweringInTls([](NntpsScript& s) {
                                // The handshake gets no answer, so nothing but the time-out can
                                // end it; this shows that the 300 ms cover the handshake as well
                                // as the reads. The two rows below fail on what the server does.
                                s.handshake = test_support::FakeHandshake::kStall;
                              }),
                              kFailedAtOnce, false, 300},
                      TlsCase{"JunkForAHandshake", AnsweringInTls([](NntpsScript& s) {
                                s.handshake = test_support::FakeHandshake::kJunk;
                              }),
                              kFailedAtOnce, false},
                      TlsCase{"ResetInTheHandshake", AnsweringInTls([](NntpsScript& s) {
                                s.handshake = test_support::FakeHandshake::kReset;
                              }),
                              kFailedAtOnce, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A status line (the greeting, a GROUP reply, the LIST reply's first line) far longer than
// NNTP allows fails as an over-long line does; the listing's own lines may each take up to the
// line limit and are counted without being kept.
TEST(ProbeOnTheEngine, AStatusLineFarOverNntpsBoundFailsTheProbe) {
  ConversationEngine engine(SystemResolve, 1);
  const std::string long_text(AsyncLineConnection::kMaxStatusLineBytes, 's');
  struct Case {
    const char* what;
    NntpScript script;
    ProbeOutcome outcome;
    int32_t found;
  };
  // "200 " and 4096 letters make a line of 4100 characters, over the limit for a status line
  // though far below the one for listing lines. Both an acceptance and a refusal of that length
  // end as kFailed, so an over-long 502 is not reported as a refusal.
  const std::vector<Case> cases = {
      {"a greeting",
       Answering([](NntpScript& s) { s.greeting = FakeLine("200 " + std::string(4096, 's')); }),
       ProbeOutcome::kFailed, 0},
      {"a refusal",
       Answering([](NntpScript& s) { s.greeting = FakeLine("502 " + std::string(4096, 's')); }),
       ProbeOutcome::kFailed, 0},
      {"a GROUP reply: that newsgroup only", Answering([](NntpScript& s) {
         // Its numbers would make alt.zero the second newsgroup found. The count stays at 1, from
         // alt.test, which shows that nothing was taken from the over-long reply.
         s.groups["alt.zero"] = FakeLine("211 9 1 9 alt.zero " + std::string(4096, 's'));
       }),
       ProbeOutcome::kFailed, 1},
      {"the LIST reply's status line", Answering([](NntpScript& s) {
         // The first line of the LIST reply falls under the status line's limit, although the
         // lines after it may be as long as a mebibyte.
         s.list = FakeReply{"215 " + std::string(1 << 20, 'l') + "\r\n", FakeEnd::kRepeat};
       }),
       ProbeOutcome::kFailed, 1},
      {"a greeting just at the limit", Answering([](NntpScript& s) {
         // The 4 taken off are the length of "200 ", so the line is exactly as long as the limit,
         // without its line end. It is accepted, so the limit itself is still allowed.
         s.greeting =
             FakeLine("200 " + std::string(AsyncLineConnection::kMaxStatusLineBytes - 4, 's'));
       }),
       ProbeOutcome::kAnswered, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new server for each case, while the engine is shared: a failed probe must leave the engine
    // fit for the next one.
    FakeNntpServer server(c.script);
    const ProbeResult result = ProbeOnEngine(engine, RequestFor(server.port(), false, 2000));
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.found, c.found);
  }
}

// A server whose address never answers fails at the server time-out, reported as one that
// cannot be reached.
TEST(ProbeOnTheEngine, ASilentAddressFailsAtTheTimeOutAsAnUnreachableServerDoes) {
  ConversationEngine engine(SystemResolve, 1);
  test_support::SilentAddress silent;
  // Without an address that stays silent on this machine, the times measured below would mean
  // nothing, so the test stops here.
  ASSERT_TRUE(silent.Silent());
  const auto start = Clock::now();
  const ProbeResult result = ProbeOnEngine(engine, RequestFor(silent.port(), false, 500));
  const auto took = Clock::now() - start;
  // The lower bound shows that the probe waited for an answer instead of being turned away at
  // once; it leaves 20 ms below the 500 for clocks and timers. The upper bound is wide to allow
  // for a busy machine, yet shows that the probe's time-out ended the attempt.
  EXPECT_GE(took, std::chrono::milliseconds(480));
  EXPECT_LT(took, std::chrono::seconds(4));
  uint16_t closed_port;
  {
    // The server lives just long enough to be given a port. Once the block ends nothing listens
    // there, so the second probe meets a port that does not accept connections.
    FakeNntpServer gone;
    closed_port = gone.port();
  }
  const ProbeResult unreachable = ProbeOnEngine(engine, RequestFor(closed_port, false, 500));
  EXPECT_EQ(result.outcome, ProbeOutcome::kFailed);
  // Both probes end with the same outcome and an empty row, so the result does not tell a silent
  // address from a closed port.
  EXPECT_EQ(result.row, EmptyResultRow(kGroups.size()));
  EXPECT_EQ(unreachable.outcome, ProbeOutcome::kFailed);
  EXPECT_EQ(unreachable.row, EmptyResultRow(kGroups.size()));
}

}  // namespace
}  // namespace orvandel
