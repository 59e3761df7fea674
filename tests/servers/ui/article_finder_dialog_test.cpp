// Project > Find Servers in Articles... in the real window against scripted fake servers on
// 127.0.0.1: the dialog's fields, the names found and their marks, "Add to list", a login wanted,
// Stop, a newer "Find" and closing mid-way.
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/servers/article_finder_support.h"
#include "tests/servers/support/paths_server.h"
#include "tests/support/fake_nntp_server.h"

namespace orvandel::test_support {
namespace {

using Lines = std::vector<std::string>;

// alt.test with five articles, HDR answered; the Paths name root.example (at the head of each),
// four other servers, and noise.
NntpScript FiveArticles() {
  return PathsServer(
      {{"alt.test",
        {"211 5 1 5 alt.test",
         {"1 root.example!one.example!not-for-mail",
          "2 root.example!Listed.Example!.POSTED!not-for-mail",
          "3 root.example!!two.example!news!not-for-mail",
          "4 root.example!three.example!10.0.0.5!not-for-mail", "5 root.example!one.example!x"}}}});
}

// Gives each test a scripted news server and a real window pointed at it. A test calls Open first,
// because window(), Root() and InDialog use what Open creates.
class ArticleFinderDialogTest : public ::testing::Test {
 protected:
  // Starts the fake server and the window with `servers_txt` as its server list.
  MainWindow& Open(std::vector<NntpScript> scripts, const std::string& servers_txt = "") {
    // The server has to run before the fixture is made, since the fixture takes the port it
    // listens on.
    server = std::make_unique<FakeNntpServer>(std::move(scripts));
    fixture = std::make_unique<WindowFixture>(server->port());
    // The list file must be in place before fixture->Open() makes the window. With an empty
    // `servers_txt` no file is written at all, so the window starts without a saved list.
    if (!servers_txt.empty())
      WriteBytes(fixture->dir.File("servers.txt"), servers_txt);
    return fixture->Open();
  }
  // Dereferences the fixture's window, so it may be called only after Open.
  MainWindow& window() { return *fixture->window; }
  // The root server as a user would type it. The port is read from the running server, so it
  // cannot be a constant.
  std::string Root() const { return "127.0.0.1:" + std::to_string(server->port()); }

  void InDialog(const std::function<void(ArticleFinderDialog&)>& inside) {
    InArticleFinderDialog(window(), inside);
  }

  std::unique_ptr<FakeNntpServer> server;
  std::unique_ptr<WindowFixture> fixture;  // after the server: the window goes first
};

// The saved entry has port 8119 and the Path's name has none, yet the name is marked as in the
// list: the mark goes by host, not by port.
TEST_F(ArticleFinderDialogTest, ListsTheNamesWithTheirMarksAndAddsOnlyTheNewOnesOnRequest) {
  MainWindow& w = Open({FiveArticles()}, "listed.example:8119\r\nother.example\r\n");
  InDialog([&](ArticleFinderDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Find Servers in Articles");
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.font(), w.font());
    // The root is the one field without a default. FindInArticlesAndWait below is given it, while
    // the group and the article count stay as they are here.
    EXPECT_EQ(dialog.rootField.text(), "");
    EXPECT_EQ(dialog.groupsField.text(), "alt.test");
    EXPECT_EQ(dialog.articlesField.text(), "500");
    EXPECT_EQ(dialog.findButton.text(), "Find");
    EXPECT_EQ(dialog.stopButton.text(), "Stop");
    EXPECT_EQ(dialog.addToListButton.text(), "Add to list");

    FindInArticlesAndWait(dialog, Root());
    // The root server is part of the count: root, one, listed, two and three make five.
    EXPECT_EQ(dialog.statusLabel.Text(), "Done: 5 articles read, 5 servers");
    EXPECT_EQ(dialog.namesList.Lines(),
              (Lines{"root.example (root server)", "one.example", "listed.example (in the list)",
                     "two.example", "three.example"}));
    // The range 1-5 comes from the low and high numbers in the "211 5 1 5" answer. The group holds
    // fewer articles than the 500 asked for, so the whole range is read, and a finished run takes
    // leave with QUIT.
    EXPECT_EQ(server->commands(), (Lines{"GROUP alt.test", "HDR Path 1-5", "QUIT"}));
    // Nothing reaches the server list without "Add to list".
    EXPECT_EQ(w.findServersPage.serverList.Entries(),
              (Lines{"listed.example:8119", "other.example"}));

    // Adds one, two and three, in the order found. The root server is left out, and listed.example
    // is there already under its port.
    dialog.addToListButton.click();
    const Lines added = {"listed.example:8119", "other.example", "one.example", "two.example",
                         "three.example"};
    EXPECT_EQ(w.findServersPage.serverList.Entries(), added);
    // The entries change within the click, but the list box shows them a little later, so the box
    // is waited for before its lines are compared.
    EXPECT_TRUE(WaitUntil([&] { return w.findServersPage.serverListBox.Count() == 5; }));
    EXPECT_EQ(w.findServersPage.serverListBox.Lines(), added);
    EXPECT_EQ(dialog.statusLabel.Text(), "Added 3 servers to the list");
    EXPECT_EQ(dialog.namesList.Lines(),
              (Lines{"root.example (root server)", "one.example (in the list)",
                     "listed.example (in the list)", "two.example (in the list)",
                     "three.example (in the list)"}));
    // Once more: nothing is new any more.
    dialog.addToListButton.click();
    // The names are now marked as in the list, so a second click finds nothing to append and the
    // count stays at five.
    EXPECT_EQ(w.findServersPage.serverList.Count(), 5);
    EXPECT_EQ(dialog.statusLabel.Text(), "Added 0 servers to the list");
  });
  // The list's file is written by "Save list" only, as after the web-page finder.
  EXPECT_EQ(ReadBytes(fixture->dir.File("servers.txt")),
            "listed.example:8119\r\nother.example\r\n");
  // The answer for the file dialog is set before the click, because the click is what brings the
  // dialog up.
  fixture->ui.AnswerNextDialog(fixture->dir.File("servers.txt"));
  w.findServersPage.saveServersButton.click();
  EXPECT_EQ(
      ReadBytes(fixture->dir.File("servers.txt")),
      "listed.example:8119\r\nother.example\r\none.example\r\ntwo.example\r\nthree.example\r\n");
  // One "Find" makes one connection; adding to the list and saving it open no more.
  EXPECT_EQ(server->connections(), 1);
}

TEST_F(ArticleFinderDialogTest, AnArticleWithoutAPathLeavesTheRootMarkedAndNamesKeepTheirForms) {
  // The greeting names no host, so only the head of the Paths tells the root's name; HDR's
  // answer for an article without a Path is its number and a blank.
  NntpScript script;
  // Count 5, lowest article 1, highest 5: this makes the dialog ask for the range the HDR answer
  // below covers.
  script.groups["alt.test"] = FakeLine("211 5 1 5 alt.test");
  // Looks at each command first. Returning nullopt leaves the command to the script's other
  // replies, such as the GROUP answer above.
  script.custom = [](const std::string& command) -> std::optional<FakeReply> {
    // rfind with position 0 can match only at the start, so this tests for a prefix without
    // searching the rest of the command.
    if (command.rfind("HDR Path ", 0) == 0) {
      return FakeLines({"225 Headers follow", "1 root.example!news.delta.test:8119!not-for-mail",
                        "2 root.example!news.port.test:563!x", "3 ",
                        "4 root.example![2001:4860::1]!2001:4860::2!x",
                        "5 root.example!news.omicron.test.!news.invalid!192.0.2.7!2001:db8::1!x",
                        "."});
    }
    return std::nullopt;
  };
  // Saved without a port, while the Path says news.delta.test:8119. The name is still marked as in
  // the list, the reverse of the case in the test above.
  MainWindow& w = Open({script}, "news.delta.test\r\n");
  InDialog([&](ArticleFinderDialog& dialog) {
    FindInArticlesAndWait(dialog, Root());
    // Article 3 has no Path but counts as read, hence five articles and not four.
    EXPECT_EQ(dialog.statusLabel.Text(), "Done: 5 articles read, 6 servers");
    EXPECT_EQ(dialog.namesList.Lines(),
              (Lines{"root.example (root server)", "news.delta.test:8119 (in the list)",
                     "news.port.test:563", "2001:4860::1", "2001:4860::2", "news.omicron.test"}));
    dialog.addToListButton.click();
    // Of the six names the root and news.delta.test are left out, which leaves four to add.
    EXPECT_EQ(dialog.statusLabel.Text(), "Added 4 servers to the list");
  });
  EXPECT_EQ(w.findServersPage.serverList.Entries(),
            (Lines{"news.delta.test", "news.port.test:563", "2001:4860::1", "2001:4860::2",
                   "news.omicron.test"}));
}

TEST_F(ArticleFinderDialogTest, FieldsThatDoNotReadAreSaidAndConnectNothing) {
  Open({FiveArticles()});
  // What is typed into the three fields and the message expected for it. In each case the fields
  // before the faulty one are valid, so the message can only be about that field: 99999 is beyond
  // the highest port 65535, and " , " holds separators but no group.
  struct Case {
    std::string root, groups, articles, message;
  } cases[] = {
      {"", "alt.test", "500",
       "Please enter the root server: a host, host:port, [IPv6]:port or a news:// or nntps:// "
       "address."},
      {"127.0.0.1:99999", "alt.test", "500",
       "Please enter the root server: a host, host:port, [IPv6]:port or a news:// or nntps:// "
       "address."},
      {"127.0.0.1", " , ", "500", "Please enter one or more newsgroups."},
      {"127.0.0.1", "alt.test", "0",
       "Please enter how many articles to read per group (1 or more)."},
      {"127.0.0.1", "alt.test", "many",
       "Please enter how many articles to read per group (1 or more)."},
  };
  InDialog([&](ArticleFinderDialog& dialog) {
    // One dialog serves the whole table, so each round sets all three fields and nothing typed in
    // an earlier case remains.
    for (const Case& c : cases) {
      dialog.rootField.setText(QString::fromStdString(c.root));
      dialog.groupsField.setText(QString::fromStdString(c.groups));
      dialog.articlesField.setText(QString::fromStdString(c.articles));
      dialog.findButton.click();
      // back() on an empty vector is undefined, so the check must be an ASSERT. It leaves the
      // lambda at the first case that says nothing.
      ASSERT_FALSE(fixture->ui.messages().empty()) << c.root;
      EXPECT_EQ(fixture->ui.messages().back(), c.message);
    }
    // Together with the comparison in the loop this shows exactly one message for each case.
    EXPECT_EQ(fixture->ui.messages().size(), std::size(cases));
    // An empty status shows that no run was begun, not merely that one failed.
    EXPECT_EQ(dialog.statusLabel.Text(), "");
  });
  EXPECT_EQ(server->connections(), 0);
}

TEST_F(ArticleFinderDialogTest, AServerThatWantsALoginIsReportedAndNotRetried) {
  NntpScript at_greeting;
  at_greeting.greeting = FakeLine("480 authentication required");
  NntpScript at_group;
  at_group.groups["alt.test"] = FakeLine("480 authentication required");
  // std::ref lets the braced list refer to the two scripts without copying them; each wrapper
  // converts to the NntpScript& of the loop variable. The first script asks for the login at the
  // greeting, the second at GROUP, and both must end in the same report.
  for (NntpScript& script : {std::ref(at_greeting), std::ref(at_group)}) {
    Open({script});
    InDialog([&](ArticleFinderDialog& dialog) {
      FindInArticlesAndWait(dialog, Root());
      EXPECT_EQ(dialog.statusLabel.Text(),
                "The server wants a login (480 authentication required): 0 articles read, 0 "
                "servers");
      EXPECT_EQ(dialog.namesList.Count(), 0);
    });
    // A second connection here would mean that the run had tried again after the 480.
    EXPECT_EQ(server->connections(), 1);
    // The window goes before the server, as in the fixture's own destruction. Without these resets
    // the next Open would replace the server while the old window still used it.
    fixture.reset();
    server.reset();
  }
}

TEST_F(ArticleFinderDialogTest, StopEndsTheConnectionAtOnceAndKeepsTheNamesFound) {
  Open({SilentAtHdr()});
  InDialog([&](ArticleFinderDialog& dialog) {
    dialog.rootField.setText(QString::fromStdString(Root()));
    dialog.findButton.click();
    // Two commands received mean that the run is now waiting inside the HDR answer, the state in
    // which "Stop" is to be tried.
    ASSERT_TRUE(WaitUntil([&] { return server->commands().size() == 2; }));  // GROUP, HDR
    // The one line sent so far is counted and its names shown, although the answer has not ended.
    EXPECT_TRUE(WaitUntil([&] {
      return dialog.statusLabel.Text() == "Reading alt.test: 1 of 5 articles, 2 servers";
    }));
    // Taken before the click, so the measured time covers the click itself as well as the closing
    // of the connection.
    const auto stop = std::chrono::steady_clock::now();
    dialog.stopButton.click();
    // Read without running the event loop in between: "Stop" writes its status within the click.
    EXPECT_EQ(dialog.statusLabel.Text(), "Stopped: 1 articles read, 2 servers");
    EXPECT_EQ(dialog.namesList.Lines(), (Lines{"root.example (root server)", "one.example"}));
    // The server sees the connection go long before the 10 s time-out.
    server->WaitAllClosed();
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(5));
    // Gives late events of the ended run time to arrive; none of them may overwrite the "Stopped"
    // text.
    test_support::Pump(50);
    EXPECT_EQ(dialog.statusLabel.Text(), "Stopped: 1 articles read, 2 servers");
  });
}

TEST_F(ArticleFinderDialogTest, GroupsAreReadInTurnAndTheirArticlesCountTogether) {
  // alt.test as FiveArticles answers it; alt.two sends the first line of its listing, no more.
  NntpScript script = FiveArticles();
  script.groups["alt.two"] = FakeLine("211 3 1 3 alt.two");
  // HDR does not name its group, so the last GROUP has to be remembered. The string is shared
  // because copying the script copies the handler, and the copies must see the same value.
  auto selected = std::make_shared<std::string>();
  // `five` takes the handler of FiveArticles before the assignment replaces it, so the new handler
  // can pass commands on to it.
  script.custom = [selected,
                   five = script.custom](const std::string& command) -> std::optional<FakeReply> {
    // Six is the length of "GROUP " with its blank; the rest is the group's name.
    if (command.rfind("GROUP ", 0) == 0)
      *selected = command.substr(6);
    // The answer has one article line and no closing dot, and then stalls, so the run stays inside
    // alt.two until it is stopped.
    if (command.rfind("HDR ", 0) == 0 && *selected == "alt.two")
      return FakeReply{"225 Headers follow\r\n1 root.example!four.example!x\r\n", FakeEnd::kStall};
    return five(command);
  };
  Open({script});
  InDialog([&](ArticleFinderDialog& dialog) {
    dialog.rootField.setText(QString::fromStdString(Root()));
    // Mixes a comma and a plain blank as separators. The script has no answer of its own for
    // alt.none, and the run is expected to go on to the next group.
    dialog.groupsField.setText("alt.test, alt.none alt.two");
    dialog.findButton.click();
    // "1 of 3" counts within alt.two, while the servers are those of the whole run: five from
    // alt.test and four.example.
    EXPECT_TRUE(WaitUntil([&] {
      return dialog.statusLabel.Text() == "Reading alt.two: 1 of 3 articles, 6 servers";
    })) << dialog.statusLabel.Text();
    dialog.stopButton.click();
    // Articles add up over the groups here: five from alt.test and one from alt.two.
    EXPECT_EQ(dialog.statusLabel.Text(), "Stopped: 6 articles read, 6 servers");
    EXPECT_EQ(dialog.namesList.Count(), 6);
  });
  server->WaitAllClosed();
  // No HDR follows alt.none, and there is no QUIT at the end because the run was stopped.
  EXPECT_EQ(server->commands(), (Lines{"GROUP alt.test", "HDR Path 1-5", "GROUP alt.none",
                                       "GROUP alt.two", "HDR Path 1-3"}));
  EXPECT_EQ(server->connections(), 1);
}

TEST_F(ArticleFinderDialogTest, ANewerFindEndsTheEarlierRunAndOnlyItsNamesAreListed) {
  // The first connection never answers HDR; the second reads the five articles.
  Open({SilentAtHdr(), FiveArticles()});
  InDialog([&](ArticleFinderDialog& dialog) {
    dialog.rootField.setText(QString::fromStdString(Root()));
    // The second "Find" is given just the root, so this limit of three holds for it too, as the
    // final status shows.
    dialog.articlesField.setText("3");
    dialog.findButton.click();
    // Makes sure that the first run is waiting inside HDR, so that the next "Find" really meets a
    // run under way.
    ASSERT_TRUE(WaitUntil([&] { return server->commands().size() == 2; }));
    FindInArticlesAndWait(dialog, Root());
    EXPECT_EQ(dialog.statusLabel.Text(), "Done: 3 articles read, 4 servers");
    EXPECT_EQ(dialog.namesList.Count(), 4);
    // One connection for each "Find": the newer run does not take over the earlier one's.
    EXPECT_EQ(server->connections(), 2);
  });
  server->WaitAllClosed();
}

TEST_F(ArticleFinderDialogTest, ClosingTheDialogMidWayEndsTheConnection) {
  Open({SilentAtHdr()});
  InDialog([&](ArticleFinderDialog& dialog) {
    dialog.rootField.setText(QString::fromStdString(Root()));
    dialog.findButton.click();
    ASSERT_TRUE(WaitUntil([&] { return server->commands().size() == 2; }));
    // Sent straight to the dialog, which QDialog answers by rejecting itself, so the test does not
    // depend on the window system's focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_FALSE(dialog.isVisible());
  });
  // The clock starts when the dialog is already closed, so it measures only how long the
  // connection outlives it.
  const auto closed = std::chrono::steady_clock::now();
  server->WaitAllClosed();
  EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(5));
}

// A key pressed and let go on the widget with the keyboard focus in `dialog`, as the user types it.
void PressKey(QWidget& dialog, Qt::Key key) {
  // Keys go to the child that has the focus, as with real typing. Without such a child the dialog
  // itself gets them.
  QWidget* focused = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(focused, &press);
  // The release matters for Space: a Qt button goes down on the press and clicks on the release.
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(focused, &release);
  // Lets the effects of the key, such as a moved focus, settle before the caller looks.
  test_support::Pump(20);
}

TEST_F(ArticleFinderDialogTest, CloseIsReachedByTabAndEndsTheRunAsItClosesTheDialog) {
  Open({SilentAtHdr()});
  InDialog([&](ArticleFinderDialog& dialog) {
    EXPECT_EQ(dialog.closeButton.text(), "Close");
    EXPECT_TRUE(dialog.closeButton.isVisible());
    // Inside the dialog, at the right edge of the names list, under every other control.
    const QRect close = dialog.closeButton.geometry();
    EXPECT_TRUE(dialog.rect().contains(close));
    EXPECT_EQ(close.right(), dialog.namesList.geometry().right());
    // The element type is spelled out because the controls are of different classes, and a plain
    // braced list of their addresses has no common type to deduce.
    for (const QWidget* other : std::initializer_list<const QWidget*>{
             &dialog.namesList, &dialog.findButton, &dialog.stopButton, &dialog.addToListButton,
             &dialog.statusLabel})
      EXPECT_GT(close.top(), other->geometry().bottom());

    dialog.rootField.setText(QString::fromStdString(Root()));
    dialog.findButton.click();
    ASSERT_TRUE(WaitUntil([&] { return server->commands().size() == 2; }));  // GROUP, HDR
    // A known starting point, from which each Tab below moves one control on.
    dialog.rootField.setFocus();
    test_support::Pump(20);
    std::vector<QWidget*> reached;  // where each Tab took the focus
    // Ends at the first arrival on Close. The limit of 20 keeps a dialog whose Tab order leaves
    // Close out from looping without end.
    while (reached.size() < 20 && (reached.empty() || reached.back() != &dialog.closeButton)) {
      PressKey(dialog, Qt::Key_Tab);
      reached.push_back(dialog.focusWidget());
    }
    ASSERT_TRUE(dialog.closeButton.hasFocus()) << "Tab never reaches Close";
    // After the other buttons, in their order on the screen.
    EXPECT_EQ(
        std::vector<QWidget*>(reached.end() - std::min<size_t>(reached.size(), 4), reached.end()),
        (std::vector<QWidget*>{&dialog.findButton, &dialog.stopButton, &dialog.addToListButton,
                               &dialog.closeButton}));
    // Space works on Close because the loop has left the focus there, so the button is used
    // without the mouse.
    PressKey(dialog, Qt::Key_Space);
    EXPECT_FALSE(dialog.isVisible());
    // Close ends the dialog with the result Rejected, not Accepted.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  });
  const auto closed = std::chrono::steady_clock::now();
  server->WaitAllClosed();
  EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(5));
}

}  // namespace
}  // namespace orvandel::test_support
