// One server's discovery conversation on the conversation engine against scripted fake servers,
// without the window: which commands it sends, which names it lists, and when it asks the
// discovery for its fields.
#include "app/groups/discovery_on_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/net/conversation_engine.h"
#include "tests/support/engine_driver.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/silent_address.h"

// Table rows leave their trailing fields at the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using test_support::FakeLine;
using test_support::FakeLines;
using test_support::FakeNntpServer;
using test_support::NntpScript;

// A server that knows NEWGROUPS with six-digit dates and reports two new groups.
NntpScript NewGroupsScript() {
  NntpScript script;
  script.help = FakeLines({"100 help text follows", "  date", "  newgroups yymmdd hhmmss [GMT]",
                           "  newnews newsgroups yymmdd hhmmss [GMT]", "."});
  script.date = FakeLine("111 20240315123456");
  script.newgroups = FakeLines(
      {"231 list of new newsgroups follows", "alt.new.one 2 1 y", "comp.new.two 2 1 m", "."});
  return script;
}

NntpScript With(void (*change)(NntpScript&)) {
  NntpScript script = NewGroupsScript();
  change(script);
  return script;
}

constexpr size_t kStatus = AsyncLineConnection::kMaxStatusLineBytes;

// `text` padded with 'x' to `bytes` bytes.
std::string Padded(const std::string& text, size_t bytes) {
  return text + std::string(bytes - text.size(), 'x');
}

// A help text of `lines` lines before its dot line, the NEWGROUPS line among them, whose lines
// hold `bytes` bytes in all (without line ends), spread over the lines after those two.
// REQUIRES: lines > 2; each line stays within the line limit.
test_support::FakeReply HelpOf(size_t lines, size_t bytes) {
  std::vector<std::string> help{"100 help", "  newgroups yymmdd hhmmss"};
  const size_t fillers = lines - help.size();
  const size_t left = bytes - help[0].size() - help[1].size();
  for (size_t k = 0; k < fillers; ++k)
    help.push_back(std::string(left / fillers + (k < left % fillers ? 1 : 0), 'x'));
  help.push_back(".");
  return FakeLines(help);
}

// Answers as the worker does from fixed fields, and records what it was asked and told.
class RecordingListener : public DiscoveryListener {
 public:
  std::optional<int32_t> seconds = 1;
  std::optional<int32_t> days = 10;
  int help_lines_allowed = 1 << 30;  // GoesOn says yes this many times
  int names_allowed = 1000;          // Listed takes this many names

  Lines asked;  // "seconds", "days", in the order asked
  Lines names;  // the names listed

  std::optional<int32_t> ReadTimeoutSeconds() override {
    asked.push_back("seconds");
    return seconds;
  }
  std::optional<int32_t> DaysBack() override {
    asked.push_back("days");
    return days;
  }
  bool GoesOn() override { return help_lines_allowed-- > 0; }
  bool Listed(std::string_view name) override {
    if (names_allowed-- <= 0)
      return false;
    names.emplace_back(name);
    return true;
  }
};

// Holds the conversation with the server on `port` of 127.0.0.1.
void Ask(uint16_t port, DiscoveryListener& listener) {
  // An engine of its own: one kept for the whole run would keep its threads into other tests.
  ConversationEngine engine(SystemResolve, 2);
  test_support::RunOnEngine<bool>(engine,
                                  [&](AsyncLineConnection& connection) -> asio::awaitable<bool> {
                                    const ServerEntry server{"127.0.0.1", port, false};
                                    co_await AskForNewGroupsOn(connection, server, 5000, listener);
                                    co_return true;
                                  });
}

struct ConversationCase {
  const char* name;
  NntpScript script;
  void (*listener_setup)(RecordingListener&);
  Lines commands;  // every command the server received
  Lines names;
  Lines asked;
};

const Lines kAllCommands = {"help", "date", "newgroups 240305 010101"};
const Lines kBothNames = {"alt.new.one", "comp.new.two"};
const Lines kBothAsked = {"seconds", "days"};

void Unchanged(RecordingListener&) {}

const ConversationCase kCases[] = {
    {"SixDigitDates", NewGroupsScript(), Unchanged, kAllCommands, kBothNames, kBothAsked},
    {"EightDigitDates",
     With([](NntpScript& s) {
       s.help = FakeLines({"100 help", "  NEWGROUPS date yyyymmdd hhmmss", "."});
     }),
     Unchanged,
     {"help", "date", "newgroups 20240305 010101"},
     kBothNames,
     kBothAsked},
    {"Greeting201", With([](NntpScript& s) { s.greeting = FakeLine("201 no posting"); }), Unchanged,
     kAllCommands, kBothNames, kBothAsked},
    {"RefusingGreeting",
     With([](NntpScript& s) { s.greeting = FakeLine("502 go away"); }),
     Unchanged,
     {},
     {},
     {"seconds"}},
    {"NoTimeout",
     NewGroupsScript(),
     [](RecordingListener& l) { l.seconds.reset(); },
     {},
     {},
     {"seconds"}},
    {"HelpWithoutNewgroups",
     With([](NntpScript& s) {
       s.help = FakeLines({"100 help", "  date", "."});
     }),
     Unchanged,
     {"help", "date"},
     {},
     kBothAsked},
    {"ShortNewgroupsHelpLine",
     With([](NntpScript& s) {
       s.help = FakeLines({"100 help", "  newgroups yymmdd", "."});
     }),
     Unchanged,
     {"help"},
     {},
     {"seconds"}},
    {"StoppedInTheHelpText",
     NewGroupsScript(),
     [](RecordingListener& l) { l.help_lines_allowed = 2; },
     {"help"},
     {},
     {"seconds"}},
    {"UnreadableDate",
     With([](NntpScript& s) { s.date = FakeLine("111 2024"); }),
     Unchanged,
     {"help", "date"},
     {},
     {"seconds"}},
    {"NoDays",
     NewGroupsScript(),
     [](RecordingListener& l) { l.days.reset(); },
     {"help", "date"},
     {},
     kBothAsked},
    {"StartBeforeYearZero",
     NewGroupsScript(),
     [](RecordingListener& l) { l.days = 2024 * 366; },
     {"help", "date"},
     {},
     kBothAsked},
    {"BlankListingLineEndsTheServer",
     With([](NntpScript& s) {
       s.newgroups = FakeLines({"231 follows", "alt.a 1 1 y", "   ", "alt.b 1 1 y", "."});
     }),
     Unchanged,
     kAllCommands,
     {"alt.a"},
     kBothAsked},
    {"ReplyToNewgroupsUnchecked",
     With([](NntpScript& s) {
       s.newgroups = FakeLines({"500 what?", "alt.a", "."});
     }),
     Unchanged,
     kAllCommands,
     {"alt.a"},
     kBothAsked},
    {"StoppedInTheListing",
     NewGroupsScript(),
     [](RecordingListener& l) { l.names_allowed = 1; },
     kAllCommands,
     {"alt.new.one"},
     kBothAsked},
    // Status lines keep NNTP's bound, with room to spare; the lines after them keep the limit
    // of every line.
    {"GreetingAtTheStatusLineLimit",
     With([](NntpScript& s) { s.greeting = FakeLine(Padded("200 ", kStatus)); }), Unchanged,
     kAllCommands, kBothNames, kBothAsked},
    {"GreetingOverTheStatusLineLimit",
     With([](NntpScript& s) { s.greeting = FakeLine(Padded("200 ", kStatus + 1)); }),
     Unchanged,
     {},
     {},
     {"seconds"}},
    {"HelpStatusLineOverTheStatusLineLimit",
     With([](NntpScript& s) {
       s.help = FakeLines({Padded("100 ", kStatus + 1), "  newgroups yymmdd hhmmss", "."});
     }),
     Unchanged,
     {"help"},
     {},
     {"seconds"}},
    {"HelpLineAtTheLineLimit", With([](NntpScript& s) {
       s.help = FakeLines({"100 help", Padded("  ", AsyncLineConnection::kMaxLineBytes),
                           "  newgroups yymmdd hhmmss", "."});
     }),
     Unchanged, kAllCommands, kBothNames, kBothAsked},
    {"DateReplyOverTheStatusLineLimit",
     With([](NntpScript& s) { s.date = FakeLine(Padded("111 20240315123456 ", kStatus + 1)); }),
     Unchanged,
     {"help", "date"},
     {},
     {"seconds"}},
    {"NewgroupsStatusLineOverTheStatusLineLimit",
     With([](NntpScript& s) {
       s.newgroups = FakeLines({Padded("231 ", kStatus + 1), "alt.new.one", "."});
     }),
     Unchanged,
     kAllCommands,
     {},
     kBothAsked},
    {"ListingLineAtTheLineLimit",
     With([](NntpScript& s) {
       s.newgroups =
           FakeLines({"231 follows", "alt.a", Padded("alt.b ", AsyncLineConnection::kMaxLineBytes),
                      "alt.c", "."});
     }),
     Unchanged,
     kAllCommands,
     {"alt.a", "alt.b", "alt.c"},
     kBothAsked},
    // A help text far longer than any server's ends the server as failed.
    {"HelpOfTheMostLines", With([](NntpScript& s) { s.help = HelpOf(kMaxHelpLines, 4000); }),
     Unchanged, kAllCommands, kBothNames, kBothAsked},
    {"HelpOfALineTooMany",
     With([](NntpScript& s) { s.help = HelpOf(kMaxHelpLines + 1, 4000); }),
     Unchanged,
     {"help"},
     {},
     {"seconds"}},
    {"HelpOfTheMostBytes", With([](NntpScript& s) { s.help = HelpOf(8, kMaxHelpBytes); }),
     Unchanged, kAllCommands, kBothNames, kBothAsked},
    {"HelpOfAByteTooMany",
     With([](NntpScript& s) { s.help = HelpOf(8, kMaxHelpBytes + 1); }),
     Unchanged,
     {"help"},
     {},
     {"seconds"}},
};

class ConversationTable : public ::testing::TestWithParam<ConversationCase> {};

TEST_P(ConversationTable, SendsListsAndAsksAsExpected) {
  const ConversationCase& c = GetParam();
  FakeNntpServer server(c.script);
  RecordingListener listener;
  c.listener_setup(listener);
  Ask(server.port(), listener);
  EXPECT_EQ(listener.names, c.names);
  EXPECT_EQ(listener.asked, c.asked);
  // Each command is recorded on arrival, before its reply: all are in by now.
  EXPECT_EQ(server.commands(), c.commands);
}

INSTANTIATE_TEST_SUITE_P(Discovery, ConversationTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A server whose reply to `verb` ("help" or "newgroups") is `unit` sent again and again.
NntpScript Flooding(const std::string& verb, const std::string& unit) {
  NntpScript script = NewGroupsScript();
  (verb == "help" ? script.help : script.newgroups) =
      test_support::FakeReply{unit, test_support::FakeEnd::kRepeat};
  return script;
}

// Help lines and listing lines for ever, short or of the line limit: the conversation ends the
// server by itself, before the listener has to: it stops a runaway at ten times the bound.
TEST(DiscoveryConversation, RepliesWithoutEndEndTheServerByThemselves) {
  constexpr int kHelpRunaway = 10 * kMaxHelpLines;
  constexpr int kListingRunaway = 10 * static_cast<int>(kMaxNewGroupsListed);
  const std::string mebibyte_line(AsyncLineConnection::kMaxLineBytes, 'h');
  struct Case {
    const char* what;
    NntpScript script;
    size_t names;  // listed
  };
  const std::vector<Case> cases = {
      {"short help lines", Flooding("help", "100 help\r\n  newgroups yymmdd hhmmss\r\n"), 0},
      {"help lines of the line limit", Flooding("help", "100 help\r\n" + mebibyte_line + "\r\n"),
       0},
      // The first line stands for the status line, every later one names a group.
      {"listing lines", Flooding("newgroups", "alt.flood 1 1 y\r\n"), kMaxNewGroupsListed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeNntpServer server(c.script);
    RecordingListener listener;
    listener.help_lines_allowed = kHelpRunaway;
    listener.names_allowed = kListingRunaway;
    Ask(server.port(), listener);
    EXPECT_GT(listener.help_lines_allowed, 0) << "the listener had to stop the help text";
    EXPECT_GT(listener.names_allowed, 0) << "the listener had to stop the listing";
    EXPECT_EQ(listener.names.size(), c.names);
    EXPECT_TRUE(server.WaitAllClosed());
  }
}

// The listing takes as many names as the merge could ever take; one more ends the server, the
// names before it listed.
TEST(DiscoveryConversation, AListingOfMoreNamesThanTheMergeTakesEndsTheServer) {
  for (const size_t sent : {kMaxNewGroupsListed, kMaxNewGroupsListed + 1}) {
    SCOPED_TRACE(sent);
    std::string listing = "231 follows\r\n";
    for (size_t k = 0; k < sent; ++k)
      listing += "alt.n" + std::to_string(k) + "\r\n";
    listing += ".\r\n";
    NntpScript script = NewGroupsScript();
    script.newgroups = test_support::FakeReply{listing};
    FakeNntpServer server(script);
    RecordingListener listener;
    listener.names_allowed = 1 << 30;
    Ask(server.port(), listener);
    ASSERT_EQ(listener.names.size(), kMaxNewGroupsListed);
    EXPECT_EQ(listener.names.back(), "alt.n" + std::to_string(kMaxNewGroupsListed - 1));
  }
}

TEST(DiscoveryConversation, NoServerAsksNothing) {
  uint16_t port = 0;
  {
    const FakeNntpServer gone;
    port = gone.port();
  }
  RecordingListener listener;
  Ask(port, listener);
  EXPECT_TRUE(listener.asked.empty());
  EXPECT_TRUE(listener.names.empty());
}

// On the engine the server time-out bounds the connection attempt too: a server whose address
// never answers is passed over once it has passed, asked nothing.
TEST(DiscoveryConversation, OnTheEngineASilentAddressIsPassedOverAtTheTimeOut) {
  test_support::SilentAddress silent;
  ASSERT_TRUE(silent.Silent());
  RecordingListener listener;
  ConversationEngine engine(SystemResolve, 1);
  const auto start = std::chrono::steady_clock::now();
  test_support::RunOnEngine<bool>(engine,
                                  [&](AsyncLineConnection& connection) -> asio::awaitable<bool> {
                                    const ServerEntry server{"127.0.0.1", silent.port(), false};
                                    co_await AskForNewGroupsOn(connection, server, 500, listener);
                                    co_return true;
                                  });
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(480));
  EXPECT_LT(took, std::chrono::seconds(4));
  EXPECT_TRUE(listener.asked.empty());
}

}  // namespace
}  // namespace orvandel
