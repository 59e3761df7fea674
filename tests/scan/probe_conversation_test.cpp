// The probe's conversation on the engine's loops beside the blocking one: the same scripted
// servers, plain and inside TLS, asked both ways, give the same outcome, row, found count,
// refusal text, certificate verdict and commands on the wire. Then what only the engine does:
// the server time-out bounds the connection attempt.
#include "app/scan/probe_conversation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/net/conversation_engine.h"
#include "app/scan/probe.h"
#include "tests/support/engine_driver.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/fake_nntps_server.h"
#include "tests/support/silent_address.h"

namespace orvandel {
namespace {

using testing::FakeEnd;
using testing::FakeLine;
using testing::FakeListing;
using testing::FakeNntpServer;
using testing::FakeNntpsServer;
using testing::FakeReply;
using testing::FakeSilence;
using testing::NntpScript;
using testing::NntpsScript;
using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

const std::vector<std::string> kGroups = {"alt.test", "alt.none", "alt.zero"};

ProbeRequest RequestFor(uint16_t port, bool tls, int64_t timeout_ms) {
  ProbeRequest request =
      ProbeRequestFor((tls ? "nntps://127.0.0.1:" : "127.0.0.1:") + std::to_string(port),
                      ServerEntry{"127.0.0.1", port, tls});
  request.entry = tls ? "nntps://server.test" : "server.test";  // the same row both ways
  request.read_timeout_ms = timeout_ms;
  request.groups = kGroups;
  request.learn_facts = false;  // the conversation both probes hold; the facts are the engine's
  return request;
}

ProbeResult ProbeBlocking(const ProbeRequest& request, bool halted = false) {
  LineConnection connection;
  return ProbeServer(connection, request, [halted] { return halted; });
}

ProbeResult ProbeOnEngine(ConversationEngine& engine, const ProbeRequest& request,
                          bool halted = false) {
  return testing::RunOnEngine<ProbeResult>(
      engine, [&request, halted](AsyncLineConnection& connection) {
        return ProbeOn(connection, request, [halted] { return halted; });
      });
}

// Equal results, but for the speed figure's value, which is a time measured.
void ExpectSameResult(const ProbeResult& engine, const ProbeResult& blocking) {
  EXPECT_EQ(engine.outcome, blocking.outcome);
  ASSERT_EQ(engine.row.size(), blocking.row.size());
  for (size_t cell = 0; cell < engine.row.size(); ++cell) {
    if (cell == kSpeedCell)
      EXPECT_EQ(engine.row[cell].has_value(), blocking.row[cell].has_value());
    else
      EXPECT_EQ(engine.row[cell], blocking.row[cell]) << "cell " << cell;
  }
  EXPECT_EQ(engine.row.tls, blocking.row.tls);
  EXPECT_EQ(engine.found, blocking.found);
  EXPECT_EQ(engine.speed.has_value(), blocking.speed.has_value());
  EXPECT_EQ(engine.greeting_text, blocking.greeting_text);
}

NntpScript Answering(void (*change)(NntpScript&) = nullptr) {
  NntpScript script;
  script.greeting = FakeLine("200 news.test ready");
  script.groups["alt.test"] = FakeLine("211 1500 1000 2622 alt.test");
  script.groups["alt.zero"] = FakeLine("211 0 1 0 alt.zero");
  if (change != nullptr)
    change(script);
  return script;
}

struct PlainCase {
  const char* name;
  NntpScript script;
  int64_t timeout_ms = 1000;
  bool halted = false;
};

void PrintTo(const PlainCase& c, std::ostream* out) {
  *out << c.name;
}

class SameProbeBothWays : public ::testing::TestWithParam<PlainCase> {
 protected:
  ConversationEngine& Engine() { return engine_; }

 private:
  // Each test's own: an engine kept for the whole run would keep its threads into other tests.
  ConversationEngine engine_{SystemResolve, 2};
};

TEST_P(SameProbeBothWays, GivesTheSameResultAndTheSameCommands) {
  const PlainCase& c = GetParam();
  FakeNntpServer blocking_server(c.script);
  const ProbeResult blocking =
      ProbeBlocking(RequestFor(blocking_server.port(), false, c.timeout_ms), c.halted);
  FakeNntpServer engine_server(c.script);
  const ProbeResult engine =
      ProbeOnEngine(Engine(), RequestFor(engine_server.port(), false, c.timeout_ms), c.halted);
  ExpectSameResult(engine, blocking);
  // The row's host cell names the entry, which holds each server's own port.
  ASSERT_TRUE(blocking_server.WaitAllClosed());
  ASSERT_TRUE(engine_server.WaitAllClosed());
  EXPECT_EQ(engine_server.commands(), blocking_server.commands());
  // A connection closed at once may be accepted after the probe has returned.
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (engine_server.connections() != blocking_server.connections() && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(engine_server.connections(), blocking_server.connections());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SameProbeBothWays,
    ::testing::Values(
        PlainCase{"Answers", Answering()}, PlainCase{"NoPosting", Answering([](NntpScript& s) {
                                                       s.greeting =
                                                           FakeLine("201 ready (no posting)");
                                                     })},
        PlainCase{"Refuses",
                  Answering([](NntpScript& s) { s.greeting = FakeLine("502 access denied"); })},
        PlainCase{"NoGreeting", Answering([](NntpScript& s) {
                    s.greeting = FakeReply{"", FakeEnd::kClose};
                  })},
        PlainCase{"EmptyGreeting", Answering([](NntpScript& s) { s.greeting = FakeLine(""); })},
        PlainCase{"BinaryJunk", Answering([](NntpScript& s) {
                    s.greeting = FakeReply{"\x01\xfe\x00\x80junk\r\n"s};
                  })},
        PlainCase{"SilentGreeting", Answering([](NntpScript& s) { s.greeting = FakeSilence(); }),
                  300},
        PlainCase{"GreetingWithoutLineEnd", Answering([](NntpScript& s) {
                    s.greeting = FakeReply{"200 ready", FakeEnd::kStall};
                  }),
                  300},
        PlainCase{"GreetingEndsTheStreamWithoutLineEnd", Answering([](NntpScript& s) {
                    s.greeting = FakeReply{"200 ready", FakeEnd::kClose};
                  })},
        PlainCase{"GreetingInPiecesSplitInsideCrLf", Answering([](NntpScript& s) {
                    s.greeting = FakeLine("200 slow but sure");
                    s.greeting.byte_gap_ms = 5;
                    s.greeting.gap_from = 10;
                  })},
        PlainCase{"GreetingTricklesPastTheTimeOut", Answering([](NntpScript& s) {
                    s.greeting = FakeLine("200 news server ready, slowly");
                    s.greeting.byte_gap_ms = 40;
                  }),
                  300},
        PlainCase{"CrOnlyLineEnds", Answering([](NntpScript& s) {
                    s.greeting = FakeReply{"200 cr only\r"};
                    s.groups["alt.test"] = FakeReply{"211 5 1 9 alt.test\r"};
                    s.list = FakeReply{"215 list\rgroup.0 10 1 y\r.\r"};
                  })},
        PlainCase{"GroupReplyMissing",
                  Answering([](NntpScript& s) { s.groups["alt.test"] = FakeSilence(); }), 300},
        PlainCase{"GroupNumbersNotNumeric", Answering([](NntpScript& s) {
                    s.groups["alt.test"] = FakeLine("211 many 1000 2622 alt.test");
                  })},
        PlainCase{"ResetRightAfterTheGreeting", Answering([](NntpScript& s) {
                    s.greeting = FakeLine("200 ready", FakeEnd::kReset);
                  })},
        PlainCase{
            "ResetMidListing", Answering([](NntpScript& s) {
              s.list = FakeReply{"215 list follows\r\ngroup.0 10 1 y\r\ngrou", FakeEnd::kReset};
            })},
        PlainCase{"ListingLineWithoutEnd", Answering([](NntpScript& s) {
                    s.list = FakeReply{"215 list follows\r\ngroup.0 10", FakeEnd::kStall};
                  }),
                  300},
        PlainCase{"ListingLineOverOneMebibyte", Answering([](NntpScript& s) {
                    s.list = FakeReply{"215 list follows\r\n" + std::string(1100000, 'x'),
                                       FakeEnd::kStall};
                  })},
        PlainCase{"ListingLinesOfAMebibyte", Answering([](NntpScript& s) {
                    s.list =
                        FakeReply{"215 list follows\r\n" + std::string((1 << 20), 'l') + "\r\n",
                                  FakeEnd::kRepeat};
                  })},
        PlainCase{"LongListingWithoutEndLine",
                  Answering([](NntpScript& s) { s.list = FakeListing(150, false); })},
        PlainCase{"ListingEndsWithTheStream", Answering([](NntpScript& s) {
                    s.list = FakeListing(5, false, FakeEnd::kClose);
                  })},
        PlainCase{"ListingEndLineInPieces", Answering([](NntpScript& s) {
                    s.list = FakeListing(3);
                    s.list.byte_gap_ms = 2;
                    s.list.gap_from = 40;
                  })},
        PlainCase{"ListRefusedKeptOpen",
                  Answering([](NntpScript& s) { s.list = FakeLine("502 no list"); })},
        PlainCase{"EveryReplyLate", Answering([](NntpScript& s) { s.reply_delay_ms = 30; })},
        PlainCase{"NoTimeOut", Answering([](NntpScript& s) { s.reply_delay_ms = 30; }), 0},
        PlainCase{"NegativeTimeOut", Answering(), -1000},
        PlainCase{"HaltedRightAfterConnecting", Answering(), 1000, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct TlsCase {
  const char* name;
  NntpsScript script;
  int64_t timeout_ms = 2000;
};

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

class SameTlsProbeBothWays : public ::testing::TestWithParam<TlsCase> {};

TEST_P(SameTlsProbeBothWays, GivesTheSameResultAndVerdict) {
  const TlsCase& c = GetParam();
  ConversationEngine engine(SystemResolve, 2);
  FakeNntpsServer blocking_server(c.script);
  const ProbeResult blocking =
      ProbeBlocking(RequestFor(blocking_server.port(), true, c.timeout_ms));
  FakeNntpsServer engine_server(c.script);
  const ProbeResult on_engine =
      ProbeOnEngine(engine, RequestFor(engine_server.port(), true, c.timeout_ms));
  ExpectSameResult(on_engine, blocking);
  EXPECT_EQ(engine_server.handshakes(), blocking_server.handshakes());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SameTlsProbeBothWays,
    ::testing::Values(TlsCase{"Answers", AnsweringInTls()},
                      TlsCase{"Refuses", AnsweringInTls([](NntpsScript& s) {
                                s.greeting = "502 no readers here";
                              })},
                      TlsCase{"LongListing", AnsweringInTls([](NntpsScript& s) {
                                s.listing = "215 list follows\r\n";
                                for (int k = 0; k < 300; ++k)
                                  s.listing += "group." + std::to_string(k) + " 10 1 y\r\n";
                                s.listing += ".\r\n";
                              })},
                      TlsCase{"StalledHandshake", AnsweringInTls([](NntpsScript& s) {
                                s.handshake = testing::FakeHandshake::kStall;
                              }),
                              300},
                      TlsCase{"JunkForAHandshake", AnsweringInTls([](NntpsScript& s) {
                                s.handshake = testing::FakeHandshake::kJunk;
                              })},
                      TlsCase{"ResetInTheHandshake", AnsweringInTls([](NntpsScript& s) {
                                s.handshake = testing::FakeHandshake::kReset;
                              })}),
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
  const std::vector<Case> cases = {
      {"a greeting",
       Answering([](NntpScript& s) { s.greeting = FakeLine("200 " + std::string(4096, 's')); }),
       ProbeOutcome::kFailed, 0},
      {"a refusal",
       Answering([](NntpScript& s) { s.greeting = FakeLine("502 " + std::string(4096, 's')); }),
       ProbeOutcome::kFailed, 0},
      {"a GROUP reply: that newsgroup only", Answering([](NntpScript& s) {
         s.groups["alt.zero"] = FakeLine("211 9 1 9 alt.zero " + std::string(4096, 's'));
       }),
       ProbeOutcome::kFailed, 1},
      {"the LIST reply's status line", Answering([](NntpScript& s) {
         s.list = FakeReply{"215 " + std::string(1 << 20, 'l') + "\r\n", FakeEnd::kRepeat};
       }),
       ProbeOutcome::kFailed, 1},
      {"a greeting just at the limit", Answering([](NntpScript& s) {
         s.greeting =
             FakeLine("200 " + std::string(AsyncLineConnection::kMaxStatusLineBytes - 4, 's'));
       }),
       ProbeOutcome::kAnswered, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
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
  testing::SilentAddress silent;
  ASSERT_TRUE(silent.Silent());
  const auto start = Clock::now();
  const ProbeResult result = ProbeOnEngine(engine, RequestFor(silent.port(), false, 500));
  const auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(480));
  EXPECT_LT(took, std::chrono::seconds(4));
  uint16_t closed_port;
  {
    FakeNntpServer gone;
    closed_port = gone.port();
  }
  const ProbeResult unreachable = ProbeOnEngine(engine, RequestFor(closed_port, false, 500));
  EXPECT_EQ(result.outcome, ProbeOutcome::kFailed);
  EXPECT_EQ(result.row, EmptyResultRow(kGroups.size()));
  EXPECT_EQ(unreachable.outcome, ProbeOutcome::kFailed);
  EXPECT_EQ(unreachable.row, EmptyResultRow(kGroups.size()));
}

}  // namespace
}  // namespace orvandel
