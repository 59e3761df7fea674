// Nothing of the server list is lost without a word: "Open" and "Clear list" with changes not
// saved yet ask "Save", "Discard" or "Cancel" first, and ask nothing where nothing changed; the
// keys that add and delete servers and required groups.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/servers/support/add_server.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using test_support::AddServer;
using test_support::ReadBytes;
using test_support::WindowFixture;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;

constexpr const char* kQuestion = "Save the changes to the server list?";

// A window over servers.txt "a", "b" and another list other.txt "x".
struct ListsFixture : WindowFixture {
  MainWindow& OpenWithLists() {
    WriteBytes(dir.File("servers.txt"), "a\r\nb\r\n");
    WriteBytes(dir.File("other.txt"), "x\r\n");
    return Open();
  }
};

TEST(UnsavedServerList, NothingChangedAsksNothing) {
  struct Case {
    const char* what;
    std::function<void(ListsFixture&, MainWindow&)> before;
  };
  const Case cases[] = {
      {"loaded at start-up", [](ListsFixture&, MainWindow&) {}},
      {"added and deleted again",
       [](ListsFixture&, MainWindow& w) {
         AddServer(w, "c");
         w.findServersPage.serverListBox.Select(2);
         w.findServersPage.deleteServerButton.click();
       }},
      {"added, then saved",
       [](ListsFixture& f, MainWindow& w) {
         AddServer(w, "c");
         f.ui.AnswerNextDialog(f.dir.File("saved.txt"));
         ASSERT_TRUE(w.findServersPage.SaveServerList());
       }},
      {"another list opened",
       [](ListsFixture& f, MainWindow& w) {
         f.ui.AnswerNextDialog(f.dir.File("other.txt"));
         w.OpenServerList();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListsFixture f;
    MainWindow& w = f.OpenWithLists();
    c.before(f, w);
    EXPECT_FALSE(w.findServersPage.serverList.HasUnsavedChanges());
    f.ui.AnswerNextDialog(std::nullopt);  // "Open": the file dialog cancelled
    w.openServerListAction->trigger();
    w.findServersPage.clearServersButton.click();
    EXPECT_TRUE(f.ui.questions().empty());
    EXPECT_EQ(w.findServersPage.serverListBox.Count(), 0);
    EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), "0 servers");
  }
}

// Each way the list changes, before "Open" and "Clear list", with each answer.
TEST(UnsavedServerList, OpenAndClearAskFirstAndDoWhatTheAnswerSays) {
  struct Change {
    const char* what;
    std::function<void(MainWindow&)> make;
    Lines after;  // the list it leaves
  };
  const Change changes[] = {
      {"added by hand", [](MainWindow& w) { AddServer(w, "c"); }, {"a", "b", "c"}},
      {"deleted",
       [](MainWindow& w) {
         w.findServersPage.serverListBox.Select(0);
         w.findServersPage.deleteServerButton.click();
       },
       {"b"}},
  };
  struct Action {
    const char* what;
    std::function<void(ListsFixture&, MainWindow&)> run;
    Lines done;  // the list once it has run
    const char* label;
  };
  const Action actions[] = {
      {"Open",
       [](ListsFixture& f, MainWindow& w) {
         f.ui.AnswerNextDialog(f.dir.File("other.txt"));
         w.openServerListAction->trigger();
       },
       {"x"},
       "Found 1 servers"},
      {"Clear list",
       [](ListsFixture&, MainWindow& w) { w.findServersPage.clearServersButton.click(); },
       {},
       "0 servers"},
  };
  struct Answer {
    const char* what;
    SaveChoice choice;
    bool save_dialog_chosen;  // for "Save": the save dialog is answered with a file
    bool goes_on;
  };
  const Answer answers[] = {
      {"Save", SaveChoice::kSave, true, true},
      {"Save, its dialog cancelled", SaveChoice::kSave, false, false},
      {"Discard", SaveChoice::kDiscard, false, true},
      {"Cancel", SaveChoice::kCancel, false, false},
  };
  for (const Change& change : changes) {
    for (const Action& action : actions) {
      for (const Answer& answer : answers) {
        SCOPED_TRACE(std::string(change.what) + ", " + action.what + ", " + answer.what);
        ListsFixture f;
        MainWindow& w = f.OpenWithLists();
        change.make(w);
        const std::string saved = f.dir.File("saved.txt");
        f.ui.AnswerNextQuestion(answer.choice);
        if (answer.choice == SaveChoice::kSave)
          f.ui.AnswerNextDialog(answer.save_dialog_chosen ? std::optional(saved) : std::nullopt);
        action.run(f, w);
        EXPECT_EQ(f.ui.questions(), Lines{kQuestion});
        EXPECT_EQ(w.findServersPage.serverListBox.Lines(),
                  answer.goes_on ? action.done : change.after);
        EXPECT_EQ(w.findServersPage.serverList.Entries(),
                  answer.goes_on ? action.done : change.after);
        if (answer.choice == SaveChoice::kSave && answer.save_dialog_chosen) {
          std::string bytes;
          for (const std::string& host : change.after)
            bytes += host + "\r\n";
          EXPECT_EQ(ReadBytes(saved), bytes);
        } else {
          EXPECT_FALSE(test_support::Exists(saved));
        }
        if (answer.goes_on) {
          EXPECT_EQ(w.findServersPage.finderStatusLabel.Text(), action.label);
        }
        EXPECT_EQ(ReadBytes(f.dir.File("servers.txt")), "a\r\nb\r\n");
        EXPECT_TRUE(f.ui.messages().empty());
      }
    }
  }
}

// A save that fails keeps the list and goes no further: its message names the file.
TEST(UnsavedServerList, AFailedSaveKeepsTheList) {
  ListsFixture f;
  MainWindow& w = f.OpenWithLists();
  AddServer(w, "c");
  f.ui.AnswerNextQuestion(SaveChoice::kSave);
  f.ui.AnswerNextDialog(f.dir.File("no-such-folder/servers.txt"));
  w.findServersPage.clearServersButton.click();
  EXPECT_EQ(w.findServersPage.serverList.Entries(), (Lines{"a", "b", "c"}));
  ASSERT_EQ(f.ui.messages().size(), 1u);
  EXPECT_EQ(f.ui.messages()[0].rfind("Could not save the server list to ", 0), 0u);
  EXPECT_TRUE(w.findServersPage.serverList.HasUnsavedChanges());
}

// Clearing an empty list loses nothing, so it asks nothing, even when the emptied list is not
// saved; opening another list then still asks, as the file holds another list.
TEST(UnsavedServerList, ClearingAnEmptyListAsksNothing) {
  ListsFixture f;
  MainWindow& w = f.OpenWithLists();
  w.findServersPage.clearServersButton.click();
  EXPECT_TRUE(f.ui.questions().empty());
  AddServer(w, "c");
  w.findServersPage.serverListBox.Select(0);
  w.findServersPage.deleteServerButton.click();
  w.findServersPage.clearServersButton.click();
  EXPECT_TRUE(f.ui.questions().empty());
  EXPECT_TRUE(w.findServersPage.serverList.HasUnsavedChanges());
  f.ui.AnswerNextQuestion(SaveChoice::kCancel);
  w.OpenServerList();
  EXPECT_EQ(f.ui.questions(), Lines{kQuestion});
  EXPECT_TRUE(f.ui.dialogs().empty());
}

// The window shown and active, the focus in `widget`.
void Focus(MainWindow& w, QWidget& widget) {
  w.show();
  QApplication::setActiveWindow(&w);
  widget.setFocus(Qt::TabFocusReason);
  test_support::Pump(20);
  ASSERT_TRUE(widget.hasFocus());
}

TEST(ListKeys, DeleteDeletesTheSelectedServer) {
  ListsFixture f;
  MainWindow& w = f.OpenWithLists();
  ListBox& list = w.findServersPage.serverListBox;
  Focus(w, list);
  QTest::keyClick(&list, Qt::Key_Delete);  // nothing selected
  EXPECT_EQ(list.Lines(), (Lines{"a", "b"}));
  list.Select(0);
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(w.findServersPage.serverList.Entries(), Lines{"b"});
  // Delete in another control deletes no server.
  list.Select(0);
  Focus(w, w.findServersPage.webAddressList);
  w.findServersPage.webAddressList.Select(0);
  QTest::keyClick(&w.findServersPage.webAddressList, Qt::Key_Delete);
  EXPECT_EQ(list.Lines(), Lines{"b"});
  EXPECT_EQ(w.findServersPage.webAddressList.Count(), 2);
}

TEST(ListKeys, DeleteDeletesTheSelectedRequiredGroupAndSavesTheList) {
  ListsFixture f;
  WriteBytes(f.dir.File("test.txt"), "alt.a\r\nalt.b\r\nalt.c\r\n");
  MainWindow& w = f.OpenWithLists();
  w.ShowDefineSearchPage();
  ListBox& list = w.defineNewsgroupsPage.requiredList;
  Focus(w, list);
  list.Select(1);
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(list.Lines(), (Lines{"alt.a", "alt.c"}));
  EXPECT_EQ(list.SelectedIndex(), 1);  // as "Del": the line that took its place
  EXPECT_EQ(ReadBytes(f.dir.File("test.txt")), "alt.a\r\nalt.c\r\n");
}

TEST(ListKeys, EnterInTheServerFieldAdds) {
  ListsFixture f;
  MainWindow& w = f.OpenWithLists();
  Focus(w, w.findServersPage.serverField);
  QTest::keyClicks(&w.findServersPage.serverField, "news.typed.example");
  QTest::keyClick(&w.findServersPage.serverField, Qt::Key_Return);
  EXPECT_EQ(w.findServersPage.serverList.Entries(), (Lines{"a", "b", "news.typed.example"}));
  QTest::keyClick(&w.findServersPage.serverField, Qt::Key_Enter);  // the keypad's Enter
  EXPECT_EQ(f.ui.messages(), Lines{"Blimey! You've got this one already, mate!"});
}

}  // namespace
}  // namespace orvandel
