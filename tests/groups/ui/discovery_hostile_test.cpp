// Hostile servers asked by the discovery, through the real window: each gets a clear outcome
// (names kept, server passed over), the run still ends, and memory stays bounded (a figure read
// from the process).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/groups/discovery_conversation.h"
#include "app/transport/line_connection.h"
#include "tests/groups/discovery_support.h"
#include "tests/support/process_memory.h"

namespace orvandel {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;
using test_support::DiscoveryTest;
using test_support::FakeEnd;
using test_support::FakeLine;
using test_support::FakeLines;
using test_support::FakeReply;
using test_support::NewGroupsScript;
using test_support::NntpScript;
using test_support::WaitUntil;

constexpr size_t kLimit = LineConnection::kMaxLineBytes;
constexpr size_t kStatusLimit = LineConnection::kMaxStatusLineBytes;
const Lines kNames{"alt.new.one", "comp.new.two"};  // what NewGroupsScript lists
const Lines kAllCommands{"help", "date", "newgroups 231206 010101"};

// A reply of one line holding `text` followed by filler up to `bytes` bytes, CR LF added.
FakeReply LongLine(const std::string& text, size_t bytes, FakeEnd end = FakeEnd::kStay) {
  return FakeLine(text + std::string(bytes - text.size(), 'x'), end);
}

struct HostileCase {
  const char* what;
  std::string entry;  // the server list line
  NntpScript script;
  Lines names;     // listed when the run has ended
  Lines commands;  // what the server was sent
};

NntpScript With(void (*change)(NntpScript&)) {
  NntpScript script = NewGroupsScript();
  change(script);
  return script;
}

TEST_F(DiscoveryTest, HostileServersGetAClearOutcome) {
  const std::vector<HostileCase> cases = {
      {"an entry with a NUL: not asked, though the part before it is a server",
       "127.0.0.1\0evil.example"s,
       NewGroupsScript(),
       {},
       {}},
      {"an entry with a blank: not asked", "127.0.0.1 evil", NewGroupsScript(), {}, {}},
      {"a greeting trickling in, a byte every 100 ms: the read times out",
       "127.0.0.1",
       With([](NntpScript& s) {
         s.greeting = FakeLine("200 news server ready, slowly");
         s.greeting.byte_gap_ms = 100;
       }),
       {},
       {}},
      {"a listing line trickling in, a byte every 100 ms: the names before it stay",
       "127.0.0.1",
       With([](NntpScript& s) {
         s.newgroups =
             FakeLines({"231 follows", "alt.before", "alt.trickling.in 2 1 y"}, FakeEnd::kStall);
         s.newgroups.gap_from = s.newgroups.bytes.find("alt.trickling");
         s.newgroups.byte_gap_ms = 100;
       }),
       {"alt.before"},
       kAllCommands},
      {"a greeting at the status line limit is a greeting", "127.0.0.1",
       With([](NntpScript& s) { s.greeting = LongLine("200 ", kStatusLimit); }), kNames,
       kAllCommands},
      {"a greeting over the status line limit fails",
       "127.0.0.1",
       With([](NntpScript& s) { s.greeting = LongLine("200 ", kStatusLimit + 1); }),
       {},
       {}},
      {"a help line at the line limit is read", "127.0.0.1", With([](NntpScript& s) {
         s.help = FakeLine("100 help");
         s.help.bytes += LongLine("  ", kLimit).bytes + "newgroups yymmdd hhmmss\r\n.\r\n";
       }),
       kNames, kAllCommands},
      {"a help line over the line limit fails",
       "127.0.0.1",
       With([](NntpScript& s) {
         s.help = FakeLine("100 help");
         s.help.bytes += LongLine("  ", kLimit + 1).bytes + "newgroups yymmdd hhmmss\r\n.\r\n";
       }),
       {},
       {"help"}},
      {"a help text of short lines without end fails",
       "127.0.0.1",
       With([](NntpScript& s) {
         s.help = FakeReply{"100 help\r\n  newgroups yymmdd hhmmss\r\n", FakeEnd::kRepeat};
       }),
       {},
       {"help"}},
      {"a DATE reply over the status line limit fails",
       "127.0.0.1",
       With([](NntpScript& s) { s.date = LongLine("111 20240315123456 ", kStatusLimit + 1); }),
       {},
       {"help", "date"}},
      {"a NEWGROUPS status line over the status line limit fails",
       "127.0.0.1",
       With([](NntpScript& s) {
         s.newgroups = LongLine("231 ", kStatusLimit + 1);
         s.newgroups.bytes += "alt.new.one\r\n.\r\n";
       }),
       {},
       kAllCommands},
      {"binary junk for a greeting",
       "127.0.0.1",
       With([](NntpScript& s) { s.greeting = FakeReply{"\x01\xfe\x00\x80junk\r\n"s}; }),
       {},
       {}},
      {"binary junk in the listing is listed as sent",
       "127.0.0.1",
       With([](NntpScript& s) {
         s.newgroups = FakeLines({"231 follows", "\x01\xfe\x80 1 1 y"s, "alt.after", "."});
       }),
       {"\x01\xfe\x80", "alt.after"},
       kAllCommands},
      {"a reset right after the greeting",
       "127.0.0.1",
       With([](NntpScript& s) { s.greeting = FakeLine("200 ready", FakeEnd::kReset); }),
       {},
       {}},
      {"a reset inside the help text",
       "127.0.0.1",
       With([](NntpScript& s) {
         s.help = FakeReply{"100 help\r\nnewgr", FakeEnd::kReset};
       }),
       {},
       {"help"}},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open({c.script}, 0);
    window().findServersPage.serverList.Replace({c.entry});
    InDialog([&](UpdateGroupsDialog& dialog) {
      parts().timeoutField.setText("1");
      FindGroups(dialog);
      EXPECT_TRUE(server->WaitAllClosed());
      EXPECT_EQ(parts().newGroupsList.Lines(), c.names);
      EXPECT_EQ(server->commands(), c.commands);
      EXPECT_EQ(parts().discoveryStatusLabel.Text(),
                "Servers left 0 Newsgroups found: " + std::to_string(c.names.size()));
      Press(dialog, "Clear");
      Press(dialog, "Ok");
    });
    // The entry stays as written.
    EXPECT_EQ(window().findServersPage.serverListBox.Lines(), Lines{c.entry});
  }
}

// A help text of endless lines, each just under the line limit: no line is kept, so memory
// stays flat, and the help text ends the server as failed by itself once it is far longer than
// any server's. The run then ends as any other does.
TEST_F(DiscoveryTest, EndlessHelpLinesEndTheServerWithMemoryBounded) {
  NntpScript script = NewGroupsScript();
  script.help = FakeReply{"100 help\r\n" + std::string(kLimit - 2, 'h') + "\r\n", FakeEnd::kRepeat};
  Open({script});
  InDialog([&](UpdateGroupsDialog& dialog) {
    ASSERT_TRUE(test_support::ResetPeakResident());
    const test_support::PeakGrowth peak;
    parts().timeoutField.setText("10");
    FindGroups(dialog, 60000);
    const auto growth = static_cast<int64_t>(peak.GrowthBytes());
    RecordProperty("peak_growth_bytes", std::to_string(growth));
    EXPECT_LT(growth, int64_t{48} << 20) << "peak grew by " << growth << " bytes";
    EXPECT_TRUE(server->WaitAllClosed());
    EXPECT_EQ(server->commands(), Lines{"help"});
    EXPECT_EQ(parts().newGroupsList.Count(), 0);
    EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Servers left 0 Newsgroups found: 0");
    Press(dialog, "Ok");
  });
}

// A listing without end: the names up to the most the merge could take are listed, then the
// server ends as failed and the run ends.
TEST_F(DiscoveryTest, AnEndlessListingEndsTheServerAtTheMostNamesTheMergeTakes) {
  NntpScript script = NewGroupsScript();
  // Its first line stands for the status line, every later one names a group.
  script.newgroups = FakeReply{"alt.flood 1 1 y\r\n", FakeEnd::kRepeat};
  Open({script});
  InDialog([&](UpdateGroupsDialog& dialog) {
    parts().timeoutField.setText("10");
    FindGroups(dialog, 60000);
    EXPECT_TRUE(server->WaitAllClosed());
    EXPECT_EQ(parts().newGroupsList.Count(), static_cast<int>(kMaxNewGroupsListed));
    EXPECT_EQ(parts().discoveryStatusLabel.Text(),
              "Servers left 0 Newsgroups found: " + std::to_string(kMaxNewGroupsListed));
    Press(dialog, "Clear");
    Press(dialog, "Ok");
  });
}

}  // namespace
}  // namespace orvandel
