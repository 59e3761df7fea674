// What a screen reader is told of the window, read through the accessibility interface: every
// field, list and label has a name (a field's or a list's is its caption, which labels it), the
// buttons that read alike are named by what they act on, and status labels say when they
// change. The offscreen platform keeps accessibility off, so the window's own events are routed
// to the test (RouteReaderEventsTo) as they would go to an active reader.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/groups/ui/update_groups_dialog.h"
#include "app/servers/ui/article_finder_dialog.h"
#include "app/widgets/reader_events.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using test_support::WindowFixture;

std::string NameOf(QWidget& widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
  return iface != nullptr ? iface->text(QAccessible::Name).toStdString() : "";
}

// Every field, list box, text area and label of `top`, and its buttons.
std::vector<QWidget*> Readable(QWidget& top) {
  std::vector<QWidget*> found;
  for (QWidget* widget : top.findChildren<QWidget*>()) {
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<ListBox*>(widget) ||
        qobject_cast<QLabel*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
      found.push_back(widget);
  }
  return found;
}

// A field or a list and the caption that names it.
struct Captioned {
  QWidget* control;
  QLabel* caption;
};

std::vector<Captioned> CaptionedControls(MainWindow& w) {
  FindServersPage& find = w.findServersPage;
  DefineNewsgroupsPage& define = w.defineNewsgroupsPage;
  SearchServersPage& search = w.searchServersPage;
  return {
      {&find.webAddressField, &find.webAddressHint},
      {&find.serverField, &find.addServerCaption},
      {&find.webAddressList, &find.webAddressesCaption},
      {&find.serverListBox, &find.serverListCaption},
      {&define.searchField, &define.searchCaption},
      {&define.groupField, &define.groupFieldCaption},
      {&define.matchList, &define.matchListCaption},
      {&define.requiredList, &define.requiredListCaption},
      {&search.serverLogList, &search.serverLogCaption},
      {&search.resultsList, &search.resultsCaption},
      {&search.timeoutField, &search.timeoutCaption},
      {&search.connectionsField, &search.connectionsCaption},
      {&w.helpPage().helpTextArea, &w.helpPage().titleLabel},
  };
}

TEST(ScreenReader, EachFieldAndListIsNamedAndLabelledByItsCaption) {
  WindowFixture f;
  MainWindow& w = f.Open();
  for (const Captioned& c : CaptionedControls(w)) {
    const std::string caption = c.caption->text().trimmed().toStdString();
    SCOPED_TRACE(caption);
    EXPECT_EQ(NameOf(*c.control), caption);
    // The caption says which control it labels, and the control by which caption it is labelled.
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(c.control);
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(c.caption);
    bool labelled = false;
    for (const auto& [other, relation] : control->relations(QAccessible::Label))
      labelled |= other == label;
    EXPECT_TRUE(labelled);
    // Nothing on screen changes: the caption keeps its text.
    EXPECT_FALSE(c.caption->text().contains('&'));
  }
}

TEST(ScreenReader, EveryFieldListAndLabelOfEveryWindowHasAName) {
  WindowFixture f;
  MainWindow& w = f.Open();
  UpdateGroupsDialog update(w, w.defineNewsgroupsPage.updateGroups);
  ArticleFinderDialog articles(w, w.findServersPage.serverList, f.ui, 119);
  for (QWidget* top : std::initializer_list<QWidget*>{&w, &update, &articles}) {
    for (QWidget* widget : Readable(*top)) {
      EXPECT_NE(NameOf(*widget), "")
          << top->metaObject()->className() << " " << widget->metaObject()->className() << " at "
          << widget->x() << "," << widget->y();
    }
  }
  // The dialogs' fields and lists, by their captions.
  const std::map<std::string, std::string> dialog_names = {
      {NameOf(w.defineNewsgroupsPage.updateGroups.daysField),
       "Enter the number of days to back track"},
      {NameOf(w.defineNewsgroupsPage.updateGroups.timeoutField), "Server timeout (seconds)"},
      {NameOf(w.defineNewsgroupsPage.updateGroups.connectionsField),
       "Number of simultainius conections"},
      {NameOf(w.defineNewsgroupsPage.updateGroups.newGroupsList), "New groups found"},
      {NameOf(articles.rootField), "Root server"},
      {NameOf(articles.groupsField), "Newsgroups"},
      {NameOf(articles.articlesField), "Newest articles read per group"},
      {NameOf(articles.namesList), "Servers found"},
  };
  for (const auto& [name, caption] : dialog_names)
    EXPECT_EQ(name, caption);
}

// Buttons of one window that read alike ("Add", "Search", "Stop", "Del") are told apart by what
// they act on; a caption that says it already is its own name.
TEST(ScreenReader, NoTwoButtonsOfAWindowShareAName) {
  WindowFixture f;
  MainWindow& w = f.Open();
  UpdateGroupsDialog update(w, w.defineNewsgroupsPage.updateGroups);
  ArticleFinderDialog articles(w, w.findServersPage.serverList, f.ui, 119);
  for (QWidget* top : std::initializer_list<QWidget*>{&w, &update, &articles}) {
    std::multiset<std::string> names;
    for (QPushButton* button : top->findChildren<QPushButton*>())
      names.insert(NameOf(*button));
    for (const std::string& name : names) {
      EXPECT_EQ(names.count(name), 1u) << name;
      EXPECT_NE(name, "");
    }
  }
  const std::map<QPushButton*, std::string> expected = {
      {&w.findServersPage.addWebAddressButton, "Add web address"},
      {&w.findServersPage.addServerButton, "Add server"},
      {&w.findServersPage.searchPageButton, "Search page"},
      {&w.findServersPage.stopSearchButton, "Stop page search"},
      {&w.findServersPage.deleteServerButton, "Delete server"},
      {&w.findServersPage.saveServersButton, "Save list"},
      {&w.defineNewsgroupsPage.searchButton, "Search groups"},
      {&w.defineNewsgroupsPage.stopSearchButton, "Stop group search"},
      {&w.defineNewsgroupsPage.deleteRequiredButton, "Delete required group"},
      {&w.searchServersPage.startButton, "Start scan"},
      {&w.searchServersPage.stopButton, "Stop scan"},
      {&w.searchServersPage.clearButton, "Clear results"},
      {&articles.stopButton, "Stop article search"},
  };
  for (const auto& [button, name] : expected)
    EXPECT_EQ(NameOf(*button), name);
}

// One event a reader was sent: its type and the object it is about.
struct Sent {
  QAccessible::Event type;
  QObject* object;
  std::string name;  // the object's name when the event was sent
};

std::vector<Sent>& Recorded() {
  static std::vector<Sent> sent;
  return sent;
}

void Record(QAccessibleEvent* event) {
  QAccessibleInterface* iface = event->accessibleInterface();
  Recorded().push_back({event->type(), event->object(),
                        iface != nullptr ? iface->text(QAccessible::Name).toStdString() : ""});
}

// While it lives, the window's events are recorded as an active reader would get them.
class EventRecorder {
 public:
  EventRecorder() {
    Recorded().clear();
    RouteReaderEventsTo(&Record);
  }
  ~EventRecorder() {
    RouteReaderEventsTo(nullptr);
    Recorded().clear();
  }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  // The names `object` was told to have changed to, in order, since the last call.
  std::vector<std::string> NamesOf(QObject* object) {
    std::vector<std::string> names;
    for (const Sent& sent : Recorded()) {
      if (sent.object == object && sent.type == QAccessible::NameChanged)
        names.push_back(sent.name);
    }
    Recorded().clear();
    return names;
  }
};

TEST(ScreenReader, StatusLabelsAreStatusBarsThatSayWhenTheyChange) {
  WindowFixture f;
  MainWindow& w = f.Open();
  struct Case {
    SyncLabel* label;
    std::string purpose;
  } cases[] = {{&w.findServersPage.finderStatusLabel, "Finder status"},
               {&w.searchServersPage.scanStatusLabel, "Scan status"},
               {&w.defineNewsgroupsPage.updateGroups.discoveryStatusLabel, "Discovery status"}};
  UpdateGroupsDialog update(w, w.defineNewsgroupsPage.updateGroups);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.purpose);
    EventRecorder events;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.label);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::StatusBar);
    EXPECT_EQ(NameOf(*c.label), c.purpose);  // empty, it still has a name
    c.label->SetText("connecting...");
    EXPECT_EQ(events.NamesOf(c.label), (std::vector<std::string>{c.purpose + ": connecting..."}));
    c.label->SetText("connecting...");  // the same text again tells nothing new
    EXPECT_EQ(events.NamesOf(c.label), std::vector<std::string>{});
    // A worker's text reaches the reader when it shows.
    std::thread worker([&] { c.label->SetText("Found 3 servers"); });
    worker.join();
    ASSERT_TRUE(test_support::WaitUntil([&] { return c.label->text() == "Found 3 servers"; }));
    EXPECT_EQ(events.NamesOf(c.label), (std::vector<std::string>{c.purpose + ": Found 3 servers"}));
    EXPECT_EQ(NameOf(*c.label), c.purpose + ": Found 3 servers");
    // The text itself is the label's, unchanged.
    EXPECT_EQ(c.label->Text(), "Found 3 servers");
  }
}

}  // namespace
}  // namespace orvandel
