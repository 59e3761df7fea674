// One server's discovery conversation against scripted fake servers, without the window: which
// commands it sends, which names it lists, and when it asks the worker for its fields.
#include "app/groups/discovery_conversation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_nntp_server.h"

// Table rows leave their trailing fields at the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using testing::FakeLine;
using testing::FakeLines;
using testing::FakeNntpServer;
using testing::NntpScript;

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

// Answers as the worker does from fixed fields, and records what it was asked and told.
class RecordingListener : public DiscoveryListener {
 public:
  std::optional<int32_t> seconds = 1;
  std::optional<int32_t> days = 10;
  int help_lines_allowed = 1000;  // GoesOn says yes this many times
  int names_allowed = 1000;       // Listed takes this many names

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
};

class ConversationTable : public ::testing::TestWithParam<ConversationCase> {};

TEST_P(ConversationTable, SendsListsAndAsksAsExpected) {
  const ConversationCase& c = GetParam();
  FakeNntpServer server(c.script);
  RecordingListener listener;
  c.listener_setup(listener);
  LineConnection connection;
  AskForNewGroups(connection, "127.0.0.1", server.port(), listener);
  connection.Close();
  EXPECT_EQ(listener.names, c.names);
  EXPECT_EQ(listener.asked, c.asked);
  // Each command is recorded on arrival, before its reply: all are in by now.
  EXPECT_EQ(server.commands(), c.commands);
}

INSTANTIATE_TEST_SUITE_P(Discovery, ConversationTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiscoveryConversation, NoServerAsksNothing) {
  uint16_t port = 0;
  {
    const FakeNntpServer gone;
    port = gone.port();
  }
  RecordingListener listener;
  LineConnection connection;
  AskForNewGroups(connection, "127.0.0.1", port, listener);
  EXPECT_TRUE(listener.asked.empty());
  EXPECT_TRUE(listener.names.empty());
}

}  // namespace
}  // namespace orvandel
