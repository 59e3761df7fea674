// What a screen reader sees of a list box: a list whose children are its rows, with their text,
// place and states, and the events that tell it the focus, the selection or the rows moved.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <string>
#include <thread>
#include <vector>

#include "app/widgets/list_box.h"
#include "app/widgets/widget_style.h"
#include "tests/support/event_loop.h"
#include "tests/widgets/numbered_rows.h"

namespace orvandel {
namespace {

using test_support::Rows;

// One event a reader was sent: its type and the child it names (-1: the list itself).
struct Sent {
  QAccessible::Event type;
  int child;
  bool operator==(const Sent&) const = default;
};

std::vector<Sent>& Recorded() {
  static std::vector<Sent> sent;
  return sent;
}

void Record(QAccessibleEvent* event) {
  Recorded().push_back({event->type(), event->child()});
}

// While it lives, the list boxes send their events as to an active reader, and they are
// recorded instead.
class EventRecorder {
 public:
  EventRecorder() {
    Recorded().clear();
    RouteListViewEventsTo(&Record);
  }
  ~EventRecorder() {
    RouteListViewEventsTo(nullptr);
    Recorded().clear();
  }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  // The events of `type` sent since the last call, in order; the others are dropped.
  std::vector<Sent> Take(QAccessible::Event type) {
    std::vector<Sent> picked;
    for (const Sent& sent : Recorded()) {
      if (sent.type == type)
        picked.push_back(sent);
    }
    Recorded().clear();
    return picked;
  }
};

// A list box of `rows` shown alone in a window, with room for a few rows.
class ShownBox {
  QWidget window_;  // declared first so that it goes last, when the box has left it

 public:
  explicit ShownBox(int rows) {
    window_.setFont(DefaultFont());
    window_.resize(320, 140);
    PlaceList(box, window_, QRect(10, 10, 300, 120), ListColours::kBlackOnWhite);
    box.Replace(Rows(rows));
    window_.show();
    QApplication::setActiveWindow(&window_);
    test_support::Pump(5);
  }

  // Makes the box just tall enough to show `rows` whole rows. REQUIRES: the box has rows.
  void ShowRows(int rows) {
    box.resize(box.width(), rows * box.RowHeight() + box.height() - box.viewport()->height());
    test_support::Pump(5);
  }

  QAccessibleInterface& List() { return *QAccessible::queryAccessibleInterface(&box); }

  void FocusBox(bool focus) {
    if (focus)
      box.setFocus(Qt::OtherFocusReason);
    else
      window_.setFocus(Qt::OtherFocusReason);
    test_support::Pump(5);
  }

  void Key(Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
  }

  ListBox box;
};

// Each row's name, as a reader reads them.
std::vector<std::string> Names(QAccessibleInterface& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.childCount(); ++i)
    names.push_back(list.child(i)->text(QAccessible::Name).toStdString());
  return names;
}

TEST(ListViewAccessibilityTest, TheBoxIsAListOfItsLinesAsShown) {
  ShownBox shown(0);
  const std::string long_line(ListBoxViewModel::kShownChars + 10, 'x');
  std::vector<std::string> lines = Rows(3);
  lines.push_back(long_line);
  shown.box.Replace(lines);

  QAccessibleInterface& list = shown.List();
  EXPECT_EQ(list.role(), QAccessible::List);
  ASSERT_EQ(list.childCount(), 4);
  std::vector<std::string> expected = Rows(3);
  expected.push_back(std::string(ListBoxViewModel::kShownChars, 'x') + "\u2026");
  EXPECT_EQ(Names(list), expected);
  for (int i = 0; i < list.childCount(); ++i) {
    QAccessibleInterface* row = list.child(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->parent(), &list);
    EXPECT_EQ(list.indexOfChild(row), i);
    EXPECT_EQ(list.child(i), row) << "a row asked for again is the same interface";
    const QRect on_view = shown.box.visualRect(shown.box.model()->index(i, 0));
    EXPECT_EQ(row->rect(),
              QRect(shown.box.viewport()->mapToGlobal(on_view.topLeft()), on_view.size()));
    EXPECT_EQ(list.childAt(row->rect().center().x(), row->rect().center().y()), row);
  }
  EXPECT_EQ(list.child(-1), nullptr);
  EXPECT_EQ(list.child(4), nullptr);
  // Below the last row there is none.
  const QPoint below = shown.box.viewport()->mapToGlobal(QPoint(5, 4 * shown.box.RowHeight() + 2));
  EXPECT_EQ(list.childAt(below.x(), below.y()), nullptr);
}

TEST(ListViewAccessibilityTest, AWorkersLinesBecomeRowsWhenFlushed) {
  ShownBox shown(2);
  QAccessibleInterface& list = shown.List();
  ASSERT_EQ(list.childCount(), 2);
  std::thread worker([&] {
    shown.box.Append("news.example.net:119 200");
    shown.box.AppendMany(Rows(2, "more."));
  });
  worker.join();
  shown.box.Flush();
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{"alt.binaries.row.0", "alt.binaries.row.1",
                                      "news.example.net:119 200", "more.0", "more.1"}));
}

// What a reader reads of each row's states, one letter a state: s selected, f focused,
// o offscreen; "-" for none.
std::vector<std::string> States(QAccessibleInterface& list) {
  std::vector<std::string> states;
  for (int i = 0; i < list.childCount(); ++i) {
    const QAccessible::State state = list.child(i)->state();
    EXPECT_TRUE(state.selectable && state.focusable) << "row " << i;
    std::string letters = std::string(state.selected ? "s" : "") + (state.focused ? "f" : "") +
                          (state.offscreen && state.invisible ? "o" : "");
    states.push_back(letters.empty() ? "-" : letters);
  }
  return states;
}

TEST(ListViewAccessibilityTest, RowStatesFollowSelectionFocusAndScrolling) {
  struct Case {
    const char* what;
    bool focus;
    int select;                 // the row Select picks, -1 for none
    std::vector<Qt::Key> keys;  // then pressed in the box
    int scroll;                 // then the vertical bar's value
    std::vector<std::string> states;
  };
  // The box shows rows 0..4 of 8 (rows 5..7 scrolled out) unless scrolled.
  const std::vector<Case> cases = {
      // Taking the focus makes the first row current, not selected.
      {"focused, nothing selected", true, -1, {}, 0, {"f", "-", "-", "-", "-", "o", "o", "o"}},
      {"selected without the focus", false, 2, {}, 0, {"-", "-", "s", "-", "-", "o", "o", "o"}},
      {"selected with the focus", true, 2, {}, 0, {"-", "-", "sf", "-", "-", "o", "o", "o"}},
      {"moved down by keys",
       true,
       2,
       {Qt::Key_Down, Qt::Key_Down},
       0,
       {"-", "-", "-", "-", "sf", "o", "o", "o"}},
      {"moved to the end", true, 0, {Qt::Key_End}, -1, {"o", "o", "o", "-", "-", "-", "-", "sf"}},
      {"scrolled away from the selection",
       true,
       0,
       {},
       3,
       {"sfo", "o", "o", "-", "-", "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShownBox shown(8);
    shown.ShowRows(5);
    shown.FocusBox(c.focus);
    shown.box.Select(c.select);
    for (Qt::Key key : c.keys)
      shown.Key(key);
    if (c.scroll >= 0)
      shown.box.verticalScrollBar()->setValue(c.scroll);
    EXPECT_EQ(States(shown.List()), c.states);
    const int current = shown.box.currentIndex().isValid() ? shown.box.currentIndex().row() : -1;
    QAccessibleInterface* focus_child = shown.List().focusChild();
    EXPECT_EQ(focus_child, c.focus && current >= 0 ? shown.List().child(current) : nullptr);
  }
}

TEST(ListViewAccessibilityTest, AReaderIsToldOfTheFocusedAndSelectedRow) {
  ShownBox shown(8);
  EventRecorder events;
  shown.FocusBox(true);
  events.Take(QAccessible::Focus);  // the box itself took the focus

  shown.box.Select(3);
  EXPECT_EQ(events.Take(QAccessible::Focus), (std::vector<Sent>{{QAccessible::Focus, 3}}));
  shown.Key(Qt::Key_Down);
  EXPECT_EQ(events.Take(QAccessible::Focus), (std::vector<Sent>{{QAccessible::Focus, 4}}));
  shown.Key(Qt::Key_Home);
  EXPECT_EQ(events.Take(QAccessible::Selection), (std::vector<Sent>{{QAccessible::Selection, 0}}));
  // The reader is pointed at the row the event names.
  EXPECT_EQ(shown.List().focusChild()->text(QAccessible::Name).toStdString(), "alt.binaries.row.0");

  // Without the focus, the current row moving is no focus change.
  shown.FocusBox(false);
  events.Take(QAccessible::Focus);
  shown.box.Select(5);
  EXPECT_EQ(events.Take(QAccessible::Focus), std::vector<Sent>{});
  shown.box.Select(-1);
  EXPECT_EQ(events.Take(QAccessible::SelectionRemove),
            (std::vector<Sent>{{QAccessible::SelectionRemove, -1}}));
}

// The rows' texts and the model-change events a reader gets after each way the lines change.
TEST(ListViewAccessibilityTest, RowsFollowClearReplaceAndRemoval) {
  ShownBox shown(4);
  EventRecorder events;
  QAccessibleInterface& list = shown.List();
  ASSERT_EQ(Names(list).size(), 4u);  // every row has been asked for, so each has an interface
  QAccessibleInterface* last = list.child(3);
  const QAccessible::Id last_id = QAccessible::uniqueId(last);

  shown.box.RemoveAt(1);
  EXPECT_EQ(events.Take(QAccessible::TableModelChanged).size(), 1u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"alt.binaries.row.0", "alt.binaries.row.2",
                                                   "alt.binaries.row.3"}));
  EXPECT_EQ(QAccessible::accessibleInterface(last_id), nullptr)
      << "a row that moved keeps no interface of its old place";

  shown.box.Clear();
  EXPECT_EQ(events.Take(QAccessible::TableModelChanged).size(), 1u);
  EXPECT_EQ(list.childCount(), 0);
  EXPECT_EQ(list.child(0), nullptr);

  shown.box.Replace(Rows(2, "new."));
  EXPECT_EQ(events.Take(QAccessible::TableModelChanged).size(), 1u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"new.0", "new.1"}));

  shown.box.Append("new.2");
  EXPECT_EQ(events.Take(QAccessible::TableModelChanged).size(), 1u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"new.0", "new.1", "new.2"}));
}

}  // namespace
}  // namespace orvandel
