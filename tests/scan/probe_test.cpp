// One probe's conversation against scripted fake servers, without the window: the probe on the
// conversation engine, holding the conversation without the server's facts (greeting, GROUPs,
// the listing).
#include "app/scan/probe.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/conversation_engine.h"
#include "tests/support/engine_probe.h"
#include "tests/support/fake_nntp_server.h"

// Table rows leave their trailing fields at the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace orvandel {
namespace {

using test_support::FakeEnd;
using test_support::FakeLine;
using test_support::FakeLines;
using test_support::FakeListing;
using test_support::FakeNntpServer;
using test_support::FakeReply;
using test_support::FakeSilence;
using test_support::NntpScript;

// The order fixes the row: alt.test is cell 4 and alt.none cell 5. The scripts give no reply for
// alt.none, so its cell stays missing throughout the table.
const std::vector<std::string> kGroups = {"alt.test", "alt.none"};

// A server that answers both wanted newsgroups and lists a short listing.
NntpScript GoodScript() {
  NntpScript script;
  script.greeting = FakeLine("200 news.test ready");
  script.groups["alt.test"] = FakeLine("211 1500 1000 2622 alt.test");
  return script;
}

// The probe of 127.0.0.1 on `port` without the server's facts.
ProbeRequest PlainRequest(uint16_t port, int64_t timeout_ms = 1000) {
  // The host is also the expected first cell. With learn_facts on, the probe would ask further
  // questions such as CAPABILITIES, and the exact command list checked below would not hold.
  ProbeRequest request;
  request.host = "127.0.0.1";
  request.port = port;
  request.read_timeout_ms = timeout_ms;
  request.groups = kGroups;
  request.learn_facts = false;
  return request;
}

// A probe on an engine of its own: one kept for the whole run would keep its threads into other
// tests.
ProbeResult ProbeOnItsEngine(const ProbeRequest& request, bool halted = false) {
  ConversationEngine engine(SystemResolve, 1);
  return test_support::ProbeOnEngine(engine, request, halted);
}

ProbeResult RunProbe(const NntpScript& script, int64_t timeout_ms = 1000, bool halted = false,
                     FakeNntpServer** server_out = nullptr) {
  // Static, so that the server outlives this call and a test can read its commands through
  // server_out. The next RunProbe replaces the server, so a pointer from an earlier call must not
  // be used after that.
  static std::unique_ptr<FakeNntpServer> server;
  server = std::make_unique<FakeNntpServer>(script);
  if (server_out != nullptr)
    *server_out = server.get();
  return ProbeOnItsEngine(PlainRequest(server->port(), timeout_ms), halted);
}

using Cells = std::vector<std::optional<std::string>>;
const std::optional<std::string> kAny = "<any>";  // a value whose text the case does not fix

// The last two fields default to no newsgroup found and no greeting text, which fits the cases
// that fail early. The text is expected for refusals: "502 access denied" leaves "access denied".
struct ProbeCase {
  const char* name;
  NntpScript script;
  ProbeOutcome outcome;
  Cells row;  // host, banner, speed, posting, alt.test, alt.none
  int32_t found = 0;
  std::string greeting_text;
};

// `start` padded to `over` bytes past the longest status line.
std::string StatusLineOf(const std::string& start, size_t over) {
  // The length comes to the limit plus `over` whatever `start` is, so 0 lands on the limit and 1
  // just past it. `start` must not be longer than that sum, or the unsigned subtraction wraps.
  return start + std::string(AsyncLineConnection::kMaxStatusLineBytes + over - start.size(), 'x');
}

// Takes the script by value, so a case changes its own copy. The plain function pointer accepts
// lambdas that capture nothing.
NntpScript With(NntpScript script, void (*change)(NntpScript&)) {
  change(script);
  return script;
}

// The banner is the greeting after its code and space. The alt.test cell is the count, then last
// minus first: "211 1500 1000 2622" gives 1500 and 2622 - 1000 = 1622.
const Cells kAnsweredRow = {"127.0.0.1", "news.test ready", kAny,
                            "Yes",       "1500 to 1622",    std::nullopt};
// What is left when the conversation breaks in the listing: the newsgroup cells stand and the
// speed is missing.
const Cells kNoSpeedRow = {"127.0.0.1", "news.test ready", std::nullopt,
                           "Yes",       "1500 to 1622",    std::nullopt};
// Four fixed cells and one for each of the two newsgroups, none with a value; even the host stays
// out when no usable greeting came.
const Cells kEmptyRow(6);

class ProbeTable : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTable, EndsAsExpected) {
  const ProbeCase& c = GetParam();
  const ProbeResult result = RunProbe(c.script);
  EXPECT_EQ(result.outcome, c.outcome);
  ASSERT_EQ(result.row.size(), c.row.size());
  for (size_t cell = 0; cell < c.row.size(); ++cell) {
    // kAny asks for a value of whatever text. A cell expected to be missing goes to the other
    // branch, where the result must be missing too.
    if (c.row[cell] == kAny) {
      EXPECT_TRUE(result.row[cell].has_value()) << "cell " << cell;
    } else {
      EXPECT_EQ(result.row[cell], c.row[cell]) << "cell " << cell;
    }
  }
  EXPECT_EQ(result.found, c.found);
  EXPECT_EQ(result.greeting_text, c.greeting_text);
}

// The cases follow the conversation from the greeting through GROUP to the listing. "2000 x" is a
// refusal with the text " x", because the text starts at the fifth character. A bare "200" has no
// room for that and is unreadable. The lambda at the end turns `name` into the test's name, so
// names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Servers, ProbeTable,
    ::testing::Values(
        ProbeCase{"Answers", GoodScript(), ProbeOutcome::kAnswered, kAnsweredRow, 1},
        ProbeCase{"NoPosting",
                  With(GoodScript(),
                       [](NntpScript& s) { s.greeting = FakeLine("201 ready (no posting)"); }),
                  ProbeOutcome::kAnswered,
                  {"127.0.0.1", "ready (no posting)", kAny, "No", "1500 to 1622", std::nullopt},
                  1},
        ProbeCase{
            "Refuses",
            With(GoodScript(), [](NntpScript& s) { s.greeting = FakeLine("502 access denied"); }),
            ProbeOutcome::kRefused, kEmptyRow, 0, "access denied"},
        ProbeCase{"FourDigitCode",
                  With(GoodScript(), [](NntpScript& s) { s.greeting = FakeLine("2000 x"); }),
                  ProbeOutcome::kRefused, kEmptyRow, 0, " x"},
        ProbeCase{"NoGreetingClosesAtOnce",
                  With(GoodScript(),
                       [](NntpScript& s) {
                         // A stream that closes without a byte is an unreadable greeting, whereas
                         // in SilentServer nothing comes at all and the time-out makes the probe
                         // fail.
                         s.greeting = FakeReply{"", FakeEnd::kClose};
                       }),
                  ProbeOutcome::kUnreadableGreeting, kEmptyRow},
        ProbeCase{"EmptyGreeting",
                  With(GoodScript(), [](NntpScript& s) { s.greeting = FakeLine(""); }),
                  ProbeOutcome::kUnreadableGreeting, kEmptyRow},
        ProbeCase{"GreetingTooShort",
                  With(GoodScript(), [](NntpScript& s) { s.greeting = FakeLine("200"); }),
                  ProbeOutcome::kUnreadableGreeting, kEmptyRow},
        ProbeCase{"BinaryJunk",
                  With(GoodScript(),
                       [](NntpScript& s) {
                         // The length is given because the text holds a zero byte, where a plain C
                         // string would end: four bytes, "junk" and the line end make 10.
                         s.greeting = FakeReply{std::string("\x01\xfe\x00\x80junk\r\n", 10)};
                       }),
                  ProbeOutcome::kUnreadableGreeting, kEmptyRow},
        ProbeCase{"SilentServer",
                  With(GoodScript(), [](NntpScript& s) { s.greeting = FakeSilence(); }),
                  ProbeOutcome::kFailed, kEmptyRow},
        ProbeCase{"GreetingWithoutLineEnd",
                  With(GoodScript(),
                       [](NntpScript& s) {
                         // The text would be a good greeting, but without its line end the read
                         // does not complete, and the time-out fails the probe.
                         s.greeting = FakeReply{"200 ready", FakeEnd::kStall};
                       }),
                  ProbeOutcome::kFailed, kEmptyRow},
        ProbeCase{"GroupNumbersNotNumeric",
                  With(GoodScript(),
                       [](NntpScript& s) {
                         // The count cannot be read, so the newsgroup gets no cell and is not
                         // found, but the conversation still ends as answered.
                         s.groups["alt.test"] = FakeLine("211 many 1000 2622 alt.test");
                       }),
                  ProbeOutcome::kAnswered,
                  {"127.0.0.1", "news.test ready", kAny, "Yes", std::nullopt, std::nullopt},
                  0},
        ProbeCase{"GroupNumbersOverflow",
                  With(GoodScript(),
                       [](NntpScript& s) {
                         // The count 10 is readable, so found is 1, but 99999999999 does not fit
                         // in 32 bits and the cell stays missing.
                         s.groups["alt.test"] = FakeLine("211 10 1 99999999999 alt.test");
                       }),
                  ProbeOutcome::kAnswered,
                  {"127.0.0.1", "news.test ready", kAny, "Yes", std::nullopt, std::nullopt},
                  1},
        ProbeCase{
            "GroupReplyMissing",
            With(GoodScript(), [](NntpScript& s) { s.groups["alt.test"] = FakeSilence(); }),
            ProbeOutcome::kFailed,
            {"127.0.0.1", "news.test ready", std::nullopt, "Yes", std::nullopt, std::nullopt}},
        ProbeCase{"ResetMidListing",
                  With(GoodScript(),
                       [](NntpScript& s) {
                         // One whole line and a piece of the next arrive before the reset. A reset
                         // fails the probe, while a close during the listing, as in
                         // ListingEndsWithTheStream, counts as the listing's end.
                         s.list = FakeReply{"215 list follows\r\ngroup.0 10 1 y\r\ngrou",
                                            FakeEnd::kReset};
                       }),
                  ProbeOutcome::kFailed, kNoSpeedRow, 1},
        ProbeCase{"ListingLineWithoutEnd",
                  With(GoodScript(),
                       [](NntpScript& s) {
                         s.list = FakeReply{"215 list follows\r\ngroup.0 10", FakeEnd::kStall};
                       }),
                  ProbeOutcome::kFailed, kNoSpeedRow, 1},
        ProbeCase{"ListingLineOverOneMebibyte",
                  With(GoodScript(),
                       [](NntpScript& s) {
                         // 1100000 bytes without a line end are more than one mebibyte, 1048576,
                         // so the line passes its limit before it could end.
                         s.list = FakeReply{"215 list follows\r\n" + std::string(1100000, 'x'),
                                            FakeEnd::kStall};
                       }),
                  ProbeOutcome::kFailed, kNoSpeedRow, 1},
        ProbeCase{"ShortListingKeptOpen", GoodScript(), ProbeOutcome::kAnswered, kAnsweredRow, 1},
        ProbeCase{"LongListingWithoutEndLine",
                  With(GoodScript(), [](NntpScript& s) { s.list = FakeListing(150, false); }),
                  ProbeOutcome::kAnswered, kAnsweredRow, 1},
        ProbeCase{"ListingEndsWithTheStream",
                  With(GoodScript(),
                       [](NntpScript& s) { s.list = FakeListing(5, false, FakeEnd::kClose); }),
                  ProbeOutcome::kAnswered, kAnsweredRow, 1},
        ProbeCase{"ListRefusedKeptOpen",
                  With(GoodScript(), [](NntpScript& s) { s.list = FakeLine("502 no list"); }),
                  ProbeOutcome::kAnswered, kAnsweredRow, 1},
        // Status lines keep NNTP's bound, with room to spare; one over it fails as an over-long
        // line does, and cannot be passed over.
        ProbeCase{"GreetingAtTheStatusLineLimit",
                  With(GoodScript(),
                       [](NntpScript& s) { s.greeting = FakeLine(StatusLineOf("200 ", 0)); }),
                  ProbeOutcome::kAnswered,
                  {"127.0.0.1", StatusLineOf("200 ", 0).substr(4), kAny, "Yes", "1500 to 1622",
                   std::nullopt},
                  1},
        ProbeCase{"GreetingOverTheStatusLineLimit",
                  With(GoodScript(),
                       [](NntpScript& s) { s.greeting = FakeLine(StatusLineOf("200 ", 1)); }),
                  ProbeOutcome::kFailed, kEmptyRow},
        ProbeCase{"RefusalOverTheStatusLineLimit",
                  With(GoodScript(),
                       [](NntpScript& s) { s.greeting = FakeLine(StatusLineOf("502 ", 1)); }),
                  ProbeOutcome::kFailed, kEmptyRow},
        ProbeCase{
            "GroupReplyOverTheStatusLineLimit",
            With(GoodScript(),
                 [](NntpScript& s) {
                   // Apart from its length this is a good 211 reply, so the length alone is what
                   // fails it. The probe ends there, with no newsgroup found and no speed.
                   s.groups["alt.test"] = FakeLine(StatusLineOf("211 5 1 5 alt.test ", 1));
                 }),
            ProbeOutcome::kFailed,
            {"127.0.0.1", "news.test ready", std::nullopt, "Yes", std::nullopt, std::nullopt}},
        ProbeCase{"ListStatusLineOverTheStatusLineLimit",
                  With(GoodScript(),
                       [](NntpScript& s) {
                         s.list = FakeLine(StatusLineOf("215 ", 1));
                         // Listing bytes follow the over-long status line, so there is more to
                         // read, and the probe must still fail instead of going on with the next
                         // line.
                         s.list.bytes += FakeListing(3).bytes;
                       }),
                  ProbeOutcome::kFailed, kNoSpeedRow, 1},
        ProbeCase{"ListingLineAtTheLineLimit",
                  With(GoodScript(),
                       [](NntpScript& s) {
                         // Listing lines have a limit of their own, kMaxLineBytes, and a line of
                         // exactly that length still passes.
                         s.list =
                             FakeLines({"215 list follows",
                                        std::string(AsyncLineConnection::kMaxLineBytes, 'x'), "."});
                       }),
                  ProbeOutcome::kAnswered, kAnsweredRow, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Probe, SendsOneGroupPerWantedNewsgroupThenListAndNoQuit) {
  FakeNntpServer* server = nullptr;
  ASSERT_EQ(RunProbe(GoodScript(), 1000, false, &server).outcome, ProbeOutcome::kAnswered);
  // The commands are read once the connection has closed, so a late one such as QUIT would show in
  // the list.
  ASSERT_TRUE(server->WaitAllClosed());
  EXPECT_EQ(server->commands(),
            (std::vector<std::string>{"group alt.test", "group alt.none", "list"}));
}

TEST(Probe, ReadsAtMostOneHundredListingLines) {
  // A listing that goes on forever without an end line: the probe stops after 100 lines.
  NntpScript script = GoodScript();
  // Ten times what the probe reads, so kAnswered shows that it needs neither the end line nor the
  // whole listing.
  script.list = FakeListing(1000, false);
  const ProbeResult result = RunProbe(script);
  EXPECT_EQ(result.outcome, ProbeOutcome::kAnswered);
}

TEST(Probe, EndsRightAfterConnectingWhenHalted) {
  FakeNntpServer* server = nullptr;
  // The halt is in force from the start: the server sees a connection but receives no command, not
  // even the first GROUP.
  const ProbeResult result = RunProbe(GoodScript(), 1000, true, &server);
  EXPECT_EQ(result.outcome, ProbeOutcome::kHalted);
  EXPECT_TRUE(server->WaitAllClosed());
  EXPECT_TRUE(server->commands().empty());
}

TEST(Probe, WaitsWithoutLimitWhenTheTimeOutIsZero) {
  NntpScript script = GoodScript();
  script.reply_delay_ms = 1200;  // longer than any time-out the other cases use
  // With no newsgroup scripted neither GROUP finds anything, and the probe counts as answered all
  // the same.
  script.groups.clear();
  EXPECT_EQ(RunProbe(script, 0).outcome, ProbeOutcome::kAnswered);
}

TEST(Probe, FailsWhenNothingListens) {
  uint16_t port;
  {
    // The server lives just long enough to yield a port; it is destroyed at the closing brace,
    // before the probe connects.
    FakeNntpServer gone;
    port = gone.port();
  }
  // A time-out of 0 sets no limit on waiting, so the failure has to come from the connection
  // attempt itself.
  const ProbeResult result = ProbeOnItsEngine(PlainRequest(port, 0));
  EXPECT_EQ(result.outcome, ProbeOutcome::kFailed);
  EXPECT_EQ(result.row, ResultRow(6));
}

}  // namespace
}  // namespace orvandel
