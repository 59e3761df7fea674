// The new-newsgroup discovery in the real window against a scripted NNTP server on 127.0.0.1.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/groups/discovery_support.h"
#include "tests/support/silent_address.h"
#include "tests/support/thread_refusal.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using test_support::DiscoveryTest;
using test_support::FakeEnd;
using test_support::FakeLine;
using test_support::FakeLines;
using test_support::FakeReply;
using test_support::FakeSilence;
using test_support::NewGroupsScript;
using test_support::NntpScript;
using test_support::WaitUntil;

constexpr char kWarning[] = "This is only an exsperimentle add-on!.";

TEST_F(DiscoveryTest, NoServersNoDialog) {
  Open({NewGroupsScript()}, 0);
  page().updateGroupsButton.click();
  EXPECT_EQ(fixture->ui.messages(), Lines{"No servers found."});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(server->connections(), 0);
}

TEST_F(DiscoveryTest, TheDialogShowsItsPartsWithTheirDefaults) {
  Open({NewGroupsScript()});
  InDialog([&](UpdateGroupsDialog& dialog) {
    EXPECT_EQ(fixture->ui.messages(), Lines{kWarning});
    EXPECT_EQ(dialog.windowTitle(), "Update groups");
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.size(), QSize(318, 301));
    struct Place {
      QWidget* widget;
      QRect geometry;
    };
    const std::vector<Place> places = {
        {&parts().daysField, {16, 26, 40, 20}},
        {&parts().timeoutField, {16, 49, 39, 21}},
        {&parts().connectionsField, {16, 73, 40, 23}},
        {&parts().newGroupsList, {16, 112, 282, 135}},
        {&parts().discoveryStatusLabel, {15, 275, 211, 23}},
    };
    for (const auto& place : places) {
      EXPECT_EQ(place.widget->parentWidget(), &dialog);
      EXPECT_EQ(place.widget->geometry(), place.geometry);
      EXPECT_TRUE(place.widget->isVisible());
    }
    EXPECT_EQ(parts().daysField.text(), "100");
    EXPECT_EQ(parts().timeoutField.text(), "10");
    EXPECT_EQ(parts().connectionsField.text(), "15");
    EXPECT_EQ(parts().newGroupsList.Count(), 0);
    QStringList captions;
    for (QLabel* label : dialog.findChildren<QLabel*>())
      captions << label->text();
    for (const char* caption :
         {"Search for new newsgroups", "Enter the number of days to back track",
          "Server timeout (seconds)", "Number of simultainius conections ", "New groups found"}) {
      EXPECT_TRUE(captions.contains(caption)) << caption;
    }
    QStringList buttons;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      buttons << button->text();
    EXPECT_EQ(buttons.size(), 4);
    for (const char* caption : {"Find groups", "Stop", "Clear", "Ok"}) {
      EXPECT_TRUE(buttons.contains(caption)) << caption;
    }
    // Neither the close control nor Escape closes it.
    EXPECT_FALSE(dialog.close());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    test_support::Pump(20);
    EXPECT_TRUE(dialog.isVisible());
    parts().daysField.setText("5");
    parts().discoveryStatusLabel.SetText("kept");
    Press(dialog, "Ok");
  });
  // The parts outlive the dialog, out of it; the status label keeps its text, the fields
  // start from their defaults again.
  for (QWidget* component : std::initializer_list<QWidget*>{
           &parts().daysField, &parts().timeoutField, &parts().connectionsField,
           &parts().newGroupsList, &parts().discoveryStatusLabel}) {
    EXPECT_EQ(component->parentWidget(), nullptr);
    EXPECT_FALSE(component->isVisible());
  }
  EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Stoped");
  InDialog([&](UpdateGroupsDialog& dialog) {
    EXPECT_EQ(parts().daysField.text(), "100");
    EXPECT_EQ(parts().discoveryStatusLabel.text(), "Stoped");
    Press(dialog, "Ok");
  });
  EXPECT_EQ(fixture->ui.messages(), (Lines{kWarning, kWarning}));
}

TEST_F(DiscoveryTest, AsksTheServerForGroupsSinceTheStartDateAndListsThem) {
  Open({NewGroupsScript()});
  InDialog([&](UpdateGroupsDialog& dialog) {
    FindGroups(dialog);
    EXPECT_EQ(server->commands(), (Lines{"help", "date", "newgroups 231206 010101"}));
    EXPECT_EQ(parts().newGroupsList.Lines(), (Lines{"alt.new.one", "comp.new.two"}));
    EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Servers left 0 Newsgroups found: 2");
    EXPECT_EQ(server->connections(), 1);
    Press(dialog, "Ok");
  });
  EXPECT_EQ(test_support::ReadBytes(File("groups.txt")),
            "alt.new.one\r\nalt.test\r\ncomp.new.two\r\n");
  EXPECT_EQ(parts().newGroupsList.Count(), 0);
  EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Stoped");
}

struct HelpCase {
  const char* what;
  FakeReply help;
  Lines commands;  // what the server is sent
};

TEST_F(DiscoveryTest, TheHelpTextDecidesTheDateWidth) {
  const Lines six{"help", "date", "newgroups 231206 010101"};
  const Lines eight{"help", "date", "newgroups 20231206 010101"};
  // DATE is asked whatever the width, but not after a help text that fails.
  const Lines no_request{"help", "date"};
  const Lines failed{"help"};
  const std::vector<HelpCase> cases = {
      {"lower case, yymmdd", FakeLines({"100 help", "newgroups yymmdd hhmmss [GMT]", "."}), six},
      {"capitals, as current servers list it",
       FakeLines({"100 help", "  NEWGROUPS [yy]yymmdd hhmmss [GMT]", "."}), six},
      {"the third word decides", FakeLines({"100 help", "newgroups yyyymmdd hhmmss", "."}), six},
      {"eight characters", FakeLines({"100 help", "newgroups date yyyymmdd", "."}), eight},
      {"a later line overrides",
       FakeLines({"100 help", "newgroups a yyyymmdd", "newgroups a yymmdd", "."}), six},
      {"no newgroups line", FakeLines({"100 help", "  group newsgroup", "  list", "."}),
       no_request},
      {"another width", FakeLines({"100 help", "newgroups a yyyyymmdd", "."}), no_request},
      {"two words only", FakeLines({"100 help", "newgroups yymmdd", "."}), failed},
      {"two words, then a good line",
       FakeLines({"100 help", "newgroups yymmdd", "newgroups yymmdd hhmmss", "."}), failed},
      // The server reads nothing after closing: the DATE sent then is not seen.
      {"a help text the server ends without a dot line",
       FakeLines({"100 help", "newgroups yymmdd hhmmss"}, FakeEnd::kClose), failed},
      {"a help text cut by a reset",
       FakeLines({"100 help", "newgroups yymmdd hhmmss"}, FakeEnd::kReset), failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NntpScript script = NewGroupsScript();
    script.help = c.help;
    Open({script});
    InDialog([&](UpdateGroupsDialog& dialog) {
      FindGroups(dialog);
      ASSERT_TRUE(server->WaitAllClosed());
      EXPECT_EQ(server->commands(), c.commands);
      EXPECT_EQ(parts().newGroupsList.Count(), c.commands.size() == 3 ? 2 : 0);
      Press(dialog, "Clear");
      Press(dialog, "Ok");
    });
  }
}

struct DateCase {
  const char* date_reply;
  const char* days;
  std::string request;  // "" for none
};

TEST_F(DiscoveryTest, TheStartDateIsTheServersDateLessTheDays) {
  const std::vector<DateCase> cases = {
      {"111 20240315123456", "100", "newgroups 231206 010101"},
      {"111 20000301000000", "1", "newgroups 000229 010101"},   // leap day
      {"111 19000301000000", "1", "newgroups 000228 010101"},   // no leap day in 1900
      {"111 20240105000000", "10", "newgroups 231226 010101"},  // the year rolls back
      {"111 20240501000000", "1", "newgroups 240430 010101"},   // the month rolls back
      {"111 20240315123456", "0", "newgroups 240315 010101"},
      {"111 20240315123456", "-20", "newgroups 240404 010101"},
      {"111 20240315123456", "x", ""},
      {"111 20240315123456", "", ""},
      {"111 20240315123456", " 1", ""},
      {"111 2024031", "1", ""},
      {"111 20241315123456", "1", ""},
      {"111 2024-315123456", "1", ""},
      {"111", "1", ""},
      {"500 command not recognized", "1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date_reply) + " less " + c.days);
    NntpScript script = NewGroupsScript();
    script.date = FakeLine(c.date_reply);
    Open({script});
    InDialog([&](UpdateGroupsDialog& dialog) {
      parts().daysField.setText(c.days);
      FindGroups(dialog);
      EXPECT_EQ(NewgroupsCommand(), c.request);
      Press(dialog, "Clear");
      Press(dialog, "Ok");
    });
  }
}

TEST_F(DiscoveryTest, ListingLinesGiveTheirFirstWord) {
  NntpScript script = NewGroupsScript();
  script.newgroups = FakeLines({"231 follows", "alt.one 1 1 y", "   alt.two\t1",
                                "fr.\xe9t\xe9 2 1 y", "alt.three", "", "alt.after.blank", "."});
  Open({script});
  InDialog([&](UpdateGroupsDialog& dialog) {
    FindGroups(dialog);
    // A blank line ends the server: the names before it stay.
    EXPECT_EQ(parts().newGroupsList.Lines(),
              (Lines{"alt.one", "alt.two\t1", "fr.\xe9t\xe9", "alt.three"}));
    Press(dialog, "Ok");
  });
  EXPECT_EQ(test_support::ReadBytes(File("groups.txt")),
            "alt.one\r\nalt.test\r\nalt.three\r\nalt.two\t1\r\nfr.\xe9t\xe9\r\n");
}

TEST_F(DiscoveryTest, StallsAndErrorRepliesEndAtTheReadTimeOut) {
  struct Case {
    const char* what;
    FakeReply newgroups;
    Lines names;
  };
  const std::vector<Case> cases = {
      {"an error reply, then nothing", FakeLine("500 what?", FakeEnd::kStall), {}},
      {"a listing that stalls",
       FakeLines({"231 follows", "alt.one", "alt.two"}, FakeEnd::kStall),
       {"alt.one", "alt.two"}},
      {"a listing cut by a reset",
       FakeLines({"231 follows", "alt.one"}, FakeEnd::kReset),
       {"alt.one"}},
      {"a listing the server closes",
       FakeLines({"231 follows", "alt.one"}, FakeEnd::kClose),
       {"alt.one"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NntpScript script = NewGroupsScript();
    script.newgroups = c.newgroups;
    Open({script});
    InDialog([&](UpdateGroupsDialog& dialog) {
      parts().timeoutField.setText("1");
      FindGroups(dialog);
      EXPECT_EQ(parts().newGroupsList.Lines(), c.names);
      Press(dialog, "Clear");
      Press(dialog, "Ok");
    });
  }
}

TEST_F(DiscoveryTest, ServersThatDoNotGreetOrAnswerArePassedOver) {
  struct Case {
    const char* what;
    FakeReply greeting;
    const char* sec;
    bool asked;
  };
  const std::vector<Case> cases = {
      {"201 greets too", FakeLine("201 no posting"), "10", true},
      {"a bare code", FakeLine("200"), "10", true},
      {"400 does not", FakeLine("400 go away"), "10", false},
      {"not a number", FakeLine("hello"), "10", false},
      {"an empty greeting", FakeLine(""), "10", false},
      {"a closed connection", FakeReply{"", FakeEnd::kClose}, "10", false},
      {"silence", FakeReply{"", FakeEnd::kStall}, "1", false},
      {"a negative time-out fails every read", FakeLine("200 ok"), "-1", false},
      {"a time-out that is no number", FakeLine("200 ok"), "ten", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NntpScript script = NewGroupsScript();
    script.greeting = c.greeting;
    Open({script});
    InDialog([&](UpdateGroupsDialog& dialog) {
      parts().timeoutField.setText(c.sec);
      FindGroups(dialog);
      EXPECT_EQ(server->commands().empty(), !c.asked);
      EXPECT_EQ(parts().newGroupsList.Count(), c.asked ? 2 : 0);
      EXPECT_EQ(parts().discoveryStatusLabel.Text(), c.asked
                                                         ? "Servers left 0 Newsgroups found: 2"
                                                         : "Servers left 0 Newsgroups found: 0");
      Press(dialog, "Clear");
      Press(dialog, "Ok");
    });
  }
}

TEST_F(DiscoveryTest, WorkersShareTheServersAndAskEachOnce) {
  struct Case {
    int servers;
    const char* threads;
    int most_at_once;
  };
  for (const Case& c : std::vector<Case>{{5, "2", 2}, {1, "15", 1}, {3, "3", 3}, {2, "1", 1}}) {
    SCOPED_TRACE(c.servers);
    NntpScript script = NewGroupsScript();
    script.reply_delay_ms = 20;  // so that the workers overlap
    Open({script}, c.servers);
    InDialog([&](UpdateGroupsDialog& dialog) {
      parts().connectionsField.setText(c.threads);
      FindGroups(dialog);
      EXPECT_EQ(server->connections(), c.servers);
      EXPECT_LE(server->max_busy_conversations(), c.most_at_once);
      int helps = 0;
      for (const auto& command : server->commands())
        helps += command == "help";
      EXPECT_EQ(helps, c.servers);
      // Every server reports the same two names, and two servers reporting the same names list
      // them twice: the run ends only once every server has been asked to the end.
      EXPECT_EQ(parts().newGroupsList.Count(), 2 * c.servers);
      EXPECT_EQ(parts().discoveryStatusLabel.Text(),
                "Servers left 0 Newsgroups found: " + std::to_string(2 * c.servers));
      Press(dialog, "Ok");
    });
    EXPECT_EQ(test_support::ReadBytes(File("groups.txt")),
              "alt.new.one\r\nalt.test\r\ncomp.new.two\r\n");
  }
}

// Three servers that answer, each with names of its own, and one where nothing listens, asked
// with the default 15 connections: the server that fails at once must not end the run while the
// others are still being asked. Repeated, since a lost name depends on how the workers meet.
TEST_F(DiscoveryTest, EveryNameOfEveryAnsweringServerIsListed) {
  std::vector<NntpScript> scripts;
  Lines every_name;
  for (const std::string server : {"a", "b", "c"}) {
    NntpScript script = NewGroupsScript();
    Lines listing{"231 list of new newsgroups follows"};
    for (int k = 1; k <= 3; ++k) {
      const std::string name = "alt." + server + "." + std::to_string(k);
      listing.push_back(name + " 0000000002 0000000001 y");
      every_name.push_back(name);
    }
    listing.push_back(".");
    script.newgroups = FakeLines(listing);
    script.reply_delay_ms = 3;  // the refused connection fails while these are still asked
    scripts.push_back(script);
  }
  Open(scripts, 0);
  // Three spellings of 127.0.0.1 and a loopback address where nothing listens.
  window().findServersPage.serverList.Replace(
      {"127.0.0.1", "127.0.0.01", "127.0.0.001", "127.0.0.9"});
  InDialog([&](UpdateGroupsDialog& dialog) {
    ASSERT_EQ(parts().connectionsField.text(), "15");
    for (int run = 0; run < 40; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      FindGroups(dialog);
      Lines names = parts().newGroupsList.Lines();
      std::sort(names.begin(), names.end());
      ASSERT_EQ(names, every_name);
      ASSERT_EQ(parts().discoveryStatusLabel.Text(), "Servers left 0 Newsgroups found: 9");
    }
    Press(dialog, "Clear");
    Press(dialog, "Ok");
  });
  EXPECT_EQ(server->connections(), 3 * 40);
}

TEST_F(DiscoveryTest, ThreadFieldThatIsNoNumberStartsNoWorker) {
  for (const char* threads : {"x", "", "1.5", "0", "-3"}) {
    SCOPED_TRACE(threads);
    Open({NewGroupsScript()});
    InDialog([&](UpdateGroupsDialog& dialog) {
      parts().connectionsField.setText(threads);
      parts().newGroupsList.Append("old");
      Press(dialog, "Find groups");
      test_support::Pump(50);
      EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Connecting..");
      EXPECT_EQ(parts().newGroupsList.Count(), 0);
      EXPECT_EQ(server->connections(), 0);
      Press(dialog, "Ok");
    });
  }
}

// A server that sends one listing line and then holds the connection until it is dropped.
NntpScript HoldingScript() {
  NntpScript script = NewGroupsScript();
  script.newgroups = FakeLines({"231 follows", "alt.first"}, FakeEnd::kStall);
  return script;
}

TEST_F(DiscoveryTest, StopKeepsTheNamesAndShowsStoped) {
  Open({HoldingScript()});
  InDialog([&](UpdateGroupsDialog& dialog) {
    parts().timeoutField.setText("1");
    Press(dialog, "Find groups");
    ASSERT_TRUE(WaitUntil([&] { return parts().newGroupsList.Count() == 1; }));
    Press(dialog, "Stop");
    EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Stoped");
    Press(dialog, "Stop");
    EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Stoped");
    // The worker's connection ends at once; it counts its server but writes no status.
    ASSERT_TRUE(WaitUntil([&] { return WorkersEnded(); }));
    test_support::Pump(20);
    EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Stoped");
    EXPECT_EQ(parts().newGroupsList.Lines(), Lines{"alt.first"});
    Press(dialog, "Clear");
    Press(dialog, "Ok");
  });
}

// Reads that would wait without limit, at every stage of the conversation: "Stop" ends each.
TEST_F(DiscoveryTest, StopEndsEveryConnectionOfTheRunAtOnce) {
  NntpScript silent = NewGroupsScript();
  silent.greeting = FakeSilence();
  NntpScript in_help = NewGroupsScript();
  in_help.help = FakeLines({"100 help", "newgroups yymmdd hhmmss"}, FakeEnd::kStall);
  NntpScript in_date = NewGroupsScript();
  in_date.date = FakeSilence();
  Open({silent, in_help, in_date, HoldingScript()}, 4);
  InDialog([&](UpdateGroupsDialog& dialog) {
    parts().timeoutField.setText("0");
    Press(dialog, "Find groups");
    ASSERT_TRUE(WaitUntil(
        [&] { return parts().newGroupsList.Count() == 1 && server->commands().size() == 6; }));
    Press(dialog, "Stop");
    ASSERT_TRUE(WaitUntil([&] { return WorkersEnded(); }));
    EXPECT_TRUE(server->WaitAllClosed());
    EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Stoped");
    EXPECT_EQ(parts().newGroupsList.Lines(), Lines{"alt.first"});
    Press(dialog, "Ok");
  });
}

// A long listing arrives in one burst; "Stop" pressed while it is being listed: no name read
// after the Stop is listed, though the connection may still hold some. Repeated: whether it
// holds some when Stop comes depends on where the worker is.
TEST_F(DiscoveryTest, NamesReadAfterStopAreNotListed) {
  Lines listing{"231 list of new newsgroups follows"};
  for (int k = 0; k < 100000; ++k)
    listing.push_back("alt.burst." + std::to_string(k));
  listing.push_back(".");
  NntpScript script = NewGroupsScript();
  script.newgroups = FakeLines(listing);
  Open({script});
  InDialog([&](UpdateGroupsDialog& dialog) {
    for (int run = 0; run < 5; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      Press(dialog, "Find groups");
      ASSERT_TRUE(WaitUntil([&] { return parts().newGroupsList.Count() >= 50; }));
      Press(dialog, "Stop");
      const int listed = parts().newGroupsList.Count();
      ASSERT_TRUE(WaitUntil([&] { return WorkersEnded(); }));
      test_support::Pump(20);
      EXPECT_EQ(parts().newGroupsList.Count(), listed);
      EXPECT_LT(listed, 100000);
    }
    Press(dialog, "Clear");
    Press(dialog, "Ok");
  });
}

// The read time-out is the sec field in seconds: replies 600 ms apart are waited for with "1",
// and a server that says nothing is passed over within a few seconds.
TEST_F(DiscoveryTest, TheReadTimeOutIsTheSecondsField) {
  NntpScript slow = NewGroupsScript();
  slow.reply_delay_ms = 600;
  Open({slow});
  InDialog([&](UpdateGroupsDialog& dialog) {
    parts().timeoutField.setText("1");
    // The conversation's replies alone take over 3 s: room for a busy machine.
    FindGroups(dialog, 15000);
    EXPECT_EQ(parts().newGroupsList.Lines(), (Lines{"alt.new.one", "comp.new.two"}));
    Press(dialog, "Clear");
    Press(dialog, "Ok");
  });
  NntpScript silent = NewGroupsScript();
  silent.greeting = FakeSilence();
  Open({silent});
  InDialog([&](UpdateGroupsDialog& dialog) {
    parts().timeoutField.setText("1");
    FindGroups(dialog);
    EXPECT_EQ(parts().newGroupsList.Count(), 0);
    Press(dialog, "Ok");
  });
}

TEST_F(DiscoveryTest, ClearDuringARunEmptiesTheListThatThenFillsAgain) {
  NntpScript late = NewGroupsScript();
  late.greeting.delay_ms = 300;
  Open({NewGroupsScript(), late}, 2);
  InDialog([&](UpdateGroupsDialog& dialog) {
    parts().connectionsField.setText("1");
    Press(dialog, "Find groups");
    ASSERT_TRUE(WaitUntil([&] { return parts().newGroupsList.Count() == 2; }));
    Press(dialog, "Clear");
    EXPECT_EQ(parts().newGroupsList.Count(), 0);
    ASSERT_TRUE(WaitUntil([&] { return WorkersEnded(); }));
    EXPECT_EQ(parts().newGroupsList.Lines(), (Lines{"alt.new.one", "comp.new.two"}));
    EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Servers left 0 Newsgroups found: 2");
    Press(dialog, "Ok");
  });
}

TEST_F(DiscoveryTest, WorkersOfAnEarlierRunTakeNoPartInANewerOne) {
  // The first connection is held silent; the second answers.
  NntpScript silent = NewGroupsScript();
  silent.greeting = FakeReply{"", FakeEnd::kStall};
  Open({silent, NewGroupsScript()}, 1);
  InDialog([&](UpdateGroupsDialog& dialog) {
    parts().timeoutField.setText("1");
    Press(dialog, "Find groups");
    ASSERT_TRUE(WaitUntil([&] { return server->connections() == 1; }));
    // A new run while the first worker still waits for its greeting; it ends once the earlier
    // worker has timed out as well.
    FindGroups(dialog);
    test_support::Pump(20);
    // The earlier worker listed nothing, wrote no status and claimed no server of the new run.
    EXPECT_EQ(parts().newGroupsList.Lines(), (Lines{"alt.new.one", "comp.new.two"}));
    EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Servers left 0 Newsgroups found: 2");
    EXPECT_EQ(server->connections(), 2);
    Press(dialog, "Ok");
  });
}

// Where the system refuses the conversations' engine every thread, the run ends as "Stop" does,
// with a message, and the next "Find groups" runs as usual, on as few threads as it is given.
TEST_F(DiscoveryTest, AThreadTheSystemRefusesEndsTheRunWithAMessage) {
  NntpScript silent = NewGroupsScript();
  silent.greeting = FakeSilence();
  Open({silent, NewGroupsScript(), NewGroupsScript(), NewGroupsScript()}, 3);
  InDialog([&](UpdateGroupsDialog& dialog) {
    parts().timeoutField.setText("30");
    parts().connectionsField.setText("3");
    {
      // The conversations run on the window's engine, made now: every thread refused.
      const test_support::RefuseThreadsAfter refusal(fixture->threads, 0);
      Press(dialog, "Find groups");
    }
    EXPECT_EQ(fixture->ui.messages(), (Lines{kWarning, test_support::kThreadRefused}));
    EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Stoped");
    EXPECT_EQ(server->connections(), 0);
    parts().timeoutField.setText("1");
    {
      // One loop is enough; the names are looked up on it then.
      const test_support::RefuseThreadsAfter refusal(fixture->threads, 1);
      FindGroups(dialog);
    }
    EXPECT_GE(parts().newGroupsList.Count(), 4);  // the silent script may fall to one of them
    Press(dialog, "Clear");
    Press(dialog, "Ok");
  });
  EXPECT_EQ(fixture->ui.messages().size(), 2u);
}

// The server time-out bounds the connection attempt: servers whose address never answers are
// passed over once it has passed, and hold no connection meanwhile.
TEST_F(DiscoveryTest, ASilentAddressIsPassedOverAtTheTimeOut) {
  test_support::SilentAddress silent;
  ASSERT_TRUE(silent.Silent());
  Open({NewGroupsScript()});
  const std::string entry = "127.0.0.1:" + std::to_string(silent.port());
  window().findServersPage.serverList.Replace({entry, entry, entry, "127.0.0.1"});
  InDialog([&](UpdateGroupsDialog& dialog) {
    parts().timeoutField.setText("1");
    parts().connectionsField.setText("1");
    const auto start = std::chrono::steady_clock::now();
    FindGroups(dialog, 8000);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(950));
    EXPECT_LT(took, std::chrono::milliseconds(4000));
    EXPECT_EQ(parts().newGroupsList.Lines(), (Lines{"alt.new.one", "comp.new.two"}));
    Press(dialog, "Clear");
    Press(dialog, "Ok");
  });
}

}  // namespace
}  // namespace orvandel
