// The window worked from the keyboard alone: the menus by Alt, their mnemonics and F10, the
// pages' and commands' shortcuts, Tab through each page's controls in the order of its rows, and
// the close control and File > Exit that ask before unsaved server-list changes go.
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using test_support::WindowFixture;
using Lines = std::vector<std::string>;

// The window shown and active with the focus in its first control, as after start.
MainWindow& ShownWindow(WindowFixture& f) {
  MainWindow& w = f.Open();
  w.ShowFindServersPage();
  w.show();
  QApplication::setActiveWindow(&w);
  w.findServersPage.webAddressField.setFocus(Qt::OtherFocusReason);
  test_support::Pump(20);
  return w;
}

QWidget* Focused(MainWindow& w) {
  return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &w;
}

// The menu open now, or nullptr.
QMenu* OpenMenu() {
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void CloseMenus() {
  while (QWidget* popup = QApplication::activePopupWidget())
    popup->close();
  test_support::Pump(10);
}

TEST(MenuKeys, AltAndALetterOpenEachMenuAndALetterPicksItsItem) {
  WindowFixture f;
  MainWindow& w = ShownWindow(f);
  struct Case {
    char menu_key;
    QMenu* menu;
    char item_key;
    QWidget* page;  // the page the item shows
  };
  const Case cases[] = {{'P', &w.projectMenu, 'D', &w.defineNewsgroupsPage},
                        {'P', &w.projectMenu, 'S', &w.searchServersPage},
                        {'H', &w.helpMenu, 'A', &w.aboutPage},
                        {'H', &w.helpMenu, 'H', &w.helpPage()},
                        {'P', &w.projectMenu, 'F', &w.findServersPage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.menu_key) + std::string(1, c.item_key));
    QTest::keyClick(Focused(w), c.menu_key, Qt::AltModifier);
    test_support::Pump(50);
    ASSERT_TRUE(test_support::WaitUntil([&] { return OpenMenu() == c.menu; }, 1000));
    QTest::keyClick(OpenMenu(), c.item_key);
    test_support::Pump(20);
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_EQ(test_support::VisiblePage(w), c.page);
  }
  // Alt+F, then O and S: File > Open > Server List asks for a file.
  QTest::keyClick(Focused(w), 'F', Qt::AltModifier);
  ASSERT_TRUE(test_support::WaitUntil([&] { return OpenMenu() == &w.fileMenu; }, 1000));
  QTest::keyClick(OpenMenu(), 'O');
  ASSERT_TRUE(test_support::WaitUntil([&] { return OpenMenu() == &w.openMenu; }, 1000));
  QTest::keyClick(OpenMenu(), 'S');
  test_support::Pump(20);
  ASSERT_EQ(f.ui.dialogs().size(), 1u);
  EXPECT_EQ(f.ui.dialogs()[0].title, "Open server list");
  CloseMenus();
}

TEST(MenuKeys, F10OpensTheFirstMenuAndArrowsWalkTheBar) {
  WindowFixture f;
  MainWindow& w = ShownWindow(f);
  QTest::keyClick(Focused(w), Qt::Key_F10);
  ASSERT_TRUE(test_support::WaitUntil([&] { return OpenMenu() == &w.fileMenu; }, 1000));
  QTest::keyClick(OpenMenu(), Qt::Key_Right);
  ASSERT_TRUE(test_support::WaitUntil([&] { return OpenMenu() == &w.projectMenu; }, 1000));
  QTest::keyClick(OpenMenu(), Qt::Key_Escape);
  CloseMenus();
}

// The bar drawn into an image.
QImage BarImage(MainWindow& w) {
  return w.menuBar.grab().toImage();
}

// Mnemonics are drawn only while Alt is held or the keys work the menus: otherwise the bar
// looks exactly as its captions read.
TEST(MenuKeys, MnemonicsAreUnderlinedOnlyWhileCued) {
  WindowFixture f;
  MainWindow& w = ShownWindow(f);
  const QImage plain = BarImage(w);
  EXPECT_FALSE(MnemonicCueStyle::Instance().CuesShown());
  QTest::keyPress(Focused(w), Qt::Key_Alt, Qt::AltModifier);
  test_support::Pump(20);
  EXPECT_TRUE(MnemonicCueStyle::Instance().CuesShown());
  EXPECT_NE(BarImage(w), plain) << "held Alt underlines the mnemonics";
  QTest::keyRelease(Focused(w), Qt::Key_Alt, Qt::NoModifier);
  test_support::Pump(20);
  // Alt pressed and let go alone enters the bar from the keyboard: the cues stay while it does.
  EXPECT_NE(w.menuBar.activeAction(), nullptr);
  EXPECT_TRUE(MnemonicCueStyle::Instance().CuesShown());
  QTest::keyClick(Focused(w), Qt::Key_Escape);
  test_support::Pump(20);
  CloseMenus();
  if (w.menuBar.activeAction() != nullptr) {  // some styles leave the bar in keyboard mode
    QTest::keyClick(&w.menuBar, Qt::Key_Escape);
    test_support::Pump(20);
  }
  EXPECT_EQ(w.menuBar.activeAction(), nullptr);
  EXPECT_FALSE(MnemonicCueStyle::Instance().CuesShown());
  EXPECT_EQ(BarImage(w), plain);
}

TEST(Shortcuts, PagesAndCommandsHaveKeysShownInTheMenus) {
  WindowFixture f;
  MainWindow& w = ShownWindow(f);
  struct Case {
    QKeySequence keys;
    QWidget* page;
  };
  const Case pages[] = {{QKeySequence("Ctrl+2"), &w.defineNewsgroupsPage},
                        {QKeySequence("Ctrl+3"), &w.searchServersPage},
                        {QKeySequence("Ctrl+4"), &w.helpPage()},
                        {QKeySequence("Ctrl+5"), &w.aboutPage},
                        {QKeySequence("Ctrl+1"), &w.findServersPage},
                        {QKeySequence("F1"), &w.helpPage()}};
  for (const Case& c : pages) {
    SCOPED_TRACE(c.keys.toString().toStdString());
    QTest::keySequence(Focused(w), c.keys);
    test_support::Pump(10);
    EXPECT_EQ(test_support::VisiblePage(w), c.page);
  }
  // Shown beside the items they do.
  const std::vector<std::pair<QAction*, const char*>> shown = {
      {w.openServerListAction, "Ctrl+O"},
      {w.saveServerListAction, "Ctrl+S"},
      {w.saveSearchResultAction, "Ctrl+Shift+S"},
      {w.exitAction, "Ctrl+Q"},
      {w.findServersAction, "Ctrl+1"},
      {w.defineSearchAction, "Ctrl+2"},
      {w.searchServersAction, "Ctrl+3"},
      {w.serverDetailsAction, "Ctrl+D"},
      {w.helpTopicsAction, "F1"},
      {w.aboutAction, "Ctrl+5"}};
  for (const auto& [action, keys] : shown)
    EXPECT_EQ(action->shortcut().toString().toStdString(), keys) << action->text().toStdString();
  // Open, save and exit.
  QTest::keySequence(Focused(w), QKeySequence("Ctrl+O"));
  QTest::keySequence(Focused(w), QKeySequence("Ctrl+S"));
  QTest::keySequence(Focused(w), QKeySequence("Ctrl+Shift+S"));
  const auto dialogs = f.ui.dialogs();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].title, "Open server list");
  EXPECT_EQ(dialogs[1].file_name, "servers.txt");
  EXPECT_EQ(dialogs[2].file_name, "testresult.txt");
  QTest::keySequence(Focused(w), QKeySequence("Ctrl+Q"));
  EXPECT_EQ(f.ui.exit_statuses(), std::vector<int>{0});
}

TEST(Shortcuts, F5StartsAndEscapeStopsAScanOnlyOnTheSearchServersPage) {
  WindowFixture f;
  MainWindow& w = ShownWindow(f);
  // A button's key clicks it as the mouse would, pressed for a moment.
  QTest::keyClick(Focused(w), Qt::Key_F5);  // the Find Servers page: no scan
  test_support::Pump(300);
  EXPECT_TRUE(f.ui.messages().empty());
  w.searchServersAction->trigger();
  test_support::Pump(10);
  QTest::keyClick(Focused(w), Qt::Key_F5);
  EXPECT_TRUE(test_support::WaitUntil([&] { return !f.ui.messages().empty(); }, 2000));
  EXPECT_EQ(f.ui.messages(), Lines{"No servers found."});
  QTest::keyClick(Focused(w), Qt::Key_Escape);
  EXPECT_TRUE(test_support::WaitUntil(
      [&] { return w.searchServersPage.scanStatusLabel.Text() == "Stopped "; }, 2000));
}

// Tab from the page's first control reaches every control, in the order of the page's rows
// (top to bottom, left to right in each), and comes back to the first.
TEST(TabOrder, EveryControlOfEachPageInTheOrderOfItsRows) {
  WindowFixture f;
  test_support::WriteBytes(f.dir.File("groups.txt"),
                           "comp.lang.c\r\n");  // no hint over the matches
  MainWindow& w = ShownWindow(f);
  FindServersPage& find = w.findServersPage;
  DefineNewsgroupsPage& define = w.defineNewsgroupsPage;
  SearchServersPage& search = w.searchServersPage;
  struct Case {
    QAction* item;
    std::vector<QWidget*> order;
  };
  const Case cases[] = {
      {w.findServersAction,
       {&find.webAddressField, &find.addWebAddressButton, &find.serverField, &find.addServerButton,
        &find.webAddressList, &find.serverListBox, &find.searchPageButton, &find.stopSearchButton,
        &find.removeWebAddressButton, &find.visitWebAddressButton, &find.clearServersButton,
        &find.deleteServerButton, &find.saveServersButton}},
      {w.defineSearchAction,
       {&define.searchField, &define.searchButton, &define.groupField, &define.submitGroupButton,
        &define.matchList, &define.requiredList, &define.updateGroupsButton,
        &define.stopSearchButton, &define.addMatchButton, &define.deleteRequiredButton,
        &define.moveUpButton, &define.moveDownButton, &define.clearRequiredButton}},
      {w.searchServersAction,
       {&search.serverLogList, &search.resultsList, &search.startButton, &search.stopButton,
        &search.clearButton, &search.pruneButton, &search.timeoutField, &search.connectionsField,
        &search.goToSelectionButton, &search.saveReportButton}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->text().toStdString());
    c.item->trigger();
    c.order.front()->setFocus(Qt::TabFocusReason);
    test_support::Pump(10);
    for (size_t i = 1; i <= c.order.size(); ++i) {
      QTest::keyClick(Focused(w), Qt::Key_Tab);
      QWidget* expected = c.order[i % c.order.size()];
      EXPECT_EQ(QApplication::focusWidget(), expected)
          << "after " << i << " Tabs: " << expected->metaObject()->className() << " at "
          << expected->x() << "," << expected->y();
    }
  }
}

// Closing the window, or File > Exit, with server-list changes not saved yet asks first.
TEST(CloseAsks, UnsavedChangesAreSavedDiscardedOrKeptAsAnswered) {
  struct Case {
    const char* what;
    bool changed;
    SaveChoice choice;
    bool exits;
    bool saved;
  };
  const Case cases[] = {
      {"nothing changed", false, SaveChoice::kCancel, true, false},
      {"Save", true, SaveChoice::kSave, true, true},
      {"Discard", true, SaveChoice::kDiscard, true, false},
      {"Cancel", true, SaveChoice::kCancel, false, false},
  };
  for (bool by_menu : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (by_menu ? ", File > Exit" : ", close control"));
      WindowFixture f;
      test_support::WriteBytes(f.dir.File("servers.txt"), "a\r\n");
      MainWindow& w = f.Open();
      if (c.changed) {
        w.findServersPage.serverField.setText("b");
        w.findServersPage.addServerButton.click();
      }
      f.ui.AnswerNextQuestion(c.choice);
      const std::string target = f.dir.File("saved.txt");
      f.ui.AnswerNextDialog(target);
      if (by_menu) {
        w.exitAction->trigger();
      } else {
        QCloseEvent close;
        QApplication::sendEvent(&w, &close);
        EXPECT_FALSE(close.isAccepted());  // the process ends, not the window
      }
      EXPECT_EQ(f.ui.questions().size(), c.changed ? 1u : 0u);
      EXPECT_EQ(f.ui.exit_statuses(), c.exits ? std::vector<int>{0} : std::vector<int>{});
      EXPECT_EQ(test_support::Exists(target), c.saved);
      if (c.saved) {
        EXPECT_EQ(test_support::ReadBytes(target), "a\r\nb\r\n");
      }
    }
  }
}

}  // namespace
}  // namespace orvandel
