// The list box's own view beside a QListView with uniform item sizes showing the same model:
// the same pixels, scroll bars, rows and answers to keys, clicks and the wheel, in every state
// a list box of the window gets into; and a change below the visible rows repaints nothing.
// Where the box differs from a QListView so that every row can be read, the reference is made to
// differ alike: its rows are as wide as the box's widest row (a QListView's are as wide as its
// last), its horizontal bar steps by the box's step (a QListView's by a whole row), and Left and
// Right scroll it sideways (a QListView's do nothing in one column).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "app/widgets/list_box.h"
#include "app/widgets/widget_style.h"
#include "tests/support/event_loop.h"
#include "tests/widgets/numbered_rows.h"

namespace orvandel {
namespace {

using test_support::Rows;

const std::string kWide =
    "news.a-server-whose-name-is-much-wider-than-any-list-box-of-the-window.example:119 200";

// Records the rects painted in what it filters: a widget, or the whole application.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QObject& watched) { watched.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      painted.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
    return false;
  }
  std::vector<QRect> painted;  // each paint's bounding rect, in order
};

// Sizes rows as the box lays its rows out: as high as the delegate makes them, as wide as the
// box's widest row.
class WidestRowDelegate : public QStyledItemDelegate {
 public:
  explicit WidestRowDelegate(const ListBox& box) : box_(box) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {box_.WidestRow(), QStyledItemDelegate::sizeHint(option, index).height()};
  }

 private:
  const ListBox& box_;  // whose rows' width the reference takes
};

// A QListView whose Left and Right keys scroll sideways by a step, as the box's do.
class ReferenceView : public QListView {
 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    if (action != MoveLeft && action != MoveRight)
      return QListView::moveCursor(action, modifiers);
    horizontalScrollBar()->triggerAction(action == MoveLeft ? QAbstractSlider::SliderSingleStepSub
                                                            : QAbstractSlider::SliderSingleStepAdd);
    return currentIndex();
  }
};

// A list box and a QListView over the box's own model, side by side in one window, with the
// same geometry, font and colours, the reference's rows as wide as the box's.
class SideBySide {
  QWidget window_;  // holds both; declared first so that it goes last, when both have left it

 public:
  explicit SideBySide(QSize size, ListColours colours = ListColours::kBlackOnWhite) {
    window_.setFont(DefaultFont());
    window_.resize(2 * size.width() + 30, size.height() + 20);
    PlaceList(box, window_, QRect(QPoint(10, 10), size), colours);
    reference.setParent(&window_);
    reference.setGeometry(QRect(QPoint(size.width() + 20, 10), size));
    reference.setPalette(box.palette());
    reference.setModel(box.model());
    reference.setUniformItemSizes(true);
    reference.setEditTriggers(QAbstractItemView::NoEditTriggers);
    reference.setItemDelegate(&widest_row_);
    // Set by hand, a step stays as it is when the view lays its rows out.
    reference.horizontalScrollBar()->setSingleStep(box.horizontalScrollBar()->singleStep());
    window_.show();
    QApplication::setActiveWindow(&window_);
    Focus(nullptr);  // neither starts with the focus the window gives its first control
  }

  // Lets each view finish what it put off (a QListView lays its rows out on a timer, a paint
  // waits for an event-loop turn): runs the loop until a few turns in a row paint nothing, as
  // long as that takes on a slow run.
  static void Settle() {
    PaintRecorder paints(*QCoreApplication::instance());
    QElapsedTimer clock;
    clock.start();
    for (int quiet = 0; quiet < 3 && clock.elapsed() < 5000;) {
      const size_t before = paints.painted.size();
      test_support::Pump(5);
      quiet = paints.painted.size() == before ? quiet + 1 : 0;
    }
  }

  // Every view: the box first, then the reference.
  std::vector<QAbstractItemView*> Views() { return {&box, &reference}; }

  // The same event, sent to each view's viewport (or the view itself).
  template <typename MakeEvent>
  void SendToEach(MakeEvent make, bool to_viewport) {
    for (QAbstractItemView* view : Views()) {
      auto event = make();
      QApplication::sendEvent(to_viewport ? view->viewport() : view, &event);
    }
    Settle();
  }

  void Key(Qt::Key key, const QString& text = {}) {
    SendToEach([&] { return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text); }, false);
  }

  // A press, release or double click of the left button, or a move with it held.
  void Click(QPoint at, QEvent::Type type = QEvent::MouseButtonPress,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendToEach(
        [&] {
          return QMouseEvent(
              type, at, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
        },
        true);
  }

  void Wheel(QPoint angle) {
    SendToEach(
        [&] {
          return QWheelEvent(QPointF(20, 20), QPointF(20, 20), QPoint(), angle, Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
        },
        true);
  }

  // Gives the keyboard focus to `view` (or to neither).
  void Focus(QAbstractItemView* view) {
    if (view)
      view->setFocus(Qt::OtherFocusReason);
    else
      window_.setFocus(Qt::OtherFocusReason);
    Settle();
  }

  // What the window shows of `view` now: what its paints so far have left on the screen.
  QImage OnScreen(QWidget& view) {
    const QPoint at = view.mapTo(&window_, QPoint(0, 0));
    return window_.screen()
        ->grabWindow(window_.winId(), at.x(), at.y(), view.width(), view.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  ListBox box;
  ReferenceView reference;

 private:
  WidestRowDelegate widest_row_{box};  // the reference's rows' sizes
};

std::string Bar(const QScrollBar& bar) {
  return std::to_string(bar.minimum()) + ".." + std::to_string(bar.maximum()) + " page " +
         std::to_string(bar.pageStep()) + " step " + std::to_string(bar.singleStep()) + " at " +
         std::to_string(bar.value()) + (bar.isVisibleTo(bar.window()) ? " shown" : " hidden");
}

// What a person sees of a view and where it stands.
std::string State(QAbstractItemView& view) {
  const QModelIndex current = view.currentIndex();
  const QModelIndexList selected = view.selectionModel()->selectedIndexes();
  return "current " + std::to_string(current.isValid() ? current.row() : -1) + ", selected " +
         std::to_string(selected.isEmpty() ? -1 : selected.front().row()) + ", across " +
         Bar(*view.horizontalScrollBar()) + ", down " + Bar(*view.verticalScrollBar()) +
         ", viewport " + std::to_string(view.viewport()->width()) + "x" +
         std::to_string(view.viewport()->height());
}

// The box and the reference look and stand alike; `focus` compares each with the keyboard focus.
// The state is read after the paint, as a person sees it: a QListView lays its rows out when it
// paints.
void ExpectAlike(SideBySide& views, const std::string& what, bool focus = false) {
  SCOPED_TRACE(what);
  SideBySide::Settle();
  // The rows repainted after each change leave the screen as a whole repaint would.
  for (QAbstractItemView* view : views.Views()) {
    EXPECT_TRUE(views.OnScreen(*view) ==
                view->grab().toImage().convertToFormat(QImage::Format_RGB32))
        << (view == &views.box ? "the box" : "the reference") << " shows stale pixels";
  }
  std::vector<QImage> images;
  for (QAbstractItemView* view : views.Views()) {
    if (focus)
      views.Focus(view);
    images.push_back(view->grab().toImage());
  }
  if (focus)
    views.Focus(nullptr);
  EXPECT_EQ(State(views.box), State(views.reference));
  EXPECT_TRUE(images[0] == images[1]) << "the pixels differ";
}

void SelectInEach(SideBySide& views, int row) {
  views.box.Select(row);
  const QModelIndex index = views.reference.model()->index(row, 0);
  views.reference.setCurrentIndex(index);
  views.reference.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  SideBySide::Settle();
}

void ScrollEach(SideBySide& views, int down, int across) {
  for (QAbstractItemView* view : views.Views()) {
    view->verticalScrollBar()->setValue(down);
    view->horizontalScrollBar()->setValue(across);
  }
  SideBySide::Settle();
}

// The sizes of the window's list boxes, and a few around the edges of a row.
const QSize kSizes[] = {{241, 251}, {344, 322}, {288, 279}, {150, 60}, {120, 31}};

TEST(ListBoxViewTest, LooksAsAListViewInEveryState) {
  for (QSize size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    SideBySide views(size);
    ExpectAlike(views, "empty", true);
    views.box.AppendMany(Rows(3));
    ExpectAlike(views, "a few rows");
    SelectInEach(views, 1);
    ExpectAlike(views, "one selected", true);
    views.box.AppendMany(Rows(16));
    ExpectAlike(views, "a few more rows than fit");
    views.box.AppendMany(Rows(4));
    ExpectAlike(views, "a shorter slider");
    views.box.AppendMany(Rows(40));
    ExpectAlike(views, "many more rows than fit");
    views.box.Append(kWide);
    ExpectAlike(views, "the last row wider than the box");
    ScrollEach(views, 7, 40);
    ExpectAlike(views, "scrolled both ways", true);
    views.box.Append("short");
    ExpectAlike(views, "a short row after the wide one");
    ScrollEach(views, 1000, 1000);
    ExpectAlike(views, "scrolled to the end");
    views.box.SetAt(views.box.Count() - 1, kWide + kWide);
    ExpectAlike(views, "the last row set wider");
    views.box.RemoveAt(views.box.Count() - 1);
    views.box.RemoveAt(0);
    ExpectAlike(views, "rows removed at both ends", true);
    SelectInEach(views, 30);
    views.box.RemoveAt(30);
    ExpectAlike(views, "the selected row removed", true);
    views.box.Replace(Rows(40, "comp.lang."));
    ExpectAlike(views, "all rows replaced");
    for (QAbstractItemView* view : views.Views())
      view->setEnabled(false);
    ExpectAlike(views, "disabled");
    for (QAbstractItemView* view : views.Views())
      view->setEnabled(true);
    views.box.Clear();
    ExpectAlike(views, "emptied");
  }
}

TEST(ListBoxViewTest, LooksAsAListViewInEachColouring) {
  for (ListColours colours : {ListColours::kWhiteBackgroundOnly, ListColours::kToolkitDefault}) {
    SideBySide views(QSize(200, 100), colours);
    views.box.AppendMany(Rows(20));
    SelectInEach(views, 2);
    ExpectAlike(views, "selected", true);
  }
}

TEST(ListBoxViewTest, KeysMoveAsInAListView) {
  const std::vector<std::pair<Qt::Key, QString>> keys = {
      {Qt::Key_Down, {}},     {Qt::Key_Down, {}},   {Qt::Key_PageDown, {}}, {Qt::Key_PageDown, {}},
      {Qt::Key_Up, {}},       {Qt::Key_End, {}},    {Qt::Key_Down, {}},     {Qt::Key_PageUp, {}},
      {Qt::Key_PageUp, {}},   {Qt::Key_Left, {}},   {Qt::Key_Right, {}},    {Qt::Key_Home, {}},
      {Qt::Key_Up, {}},       {Qt::Key_PageUp, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_C, "c"},
      {Qt::Key_PageDown, {}}, {Qt::Key_A, "a"},     {Qt::Key_End, {}},      {Qt::Key_A, "a"},
  };
  for (QSize size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    SideBySide views(size);
    std::vector<std::string> rows = Rows(70);
    rows.insert(rows.begin() + 40, "comp.os");
    rows.push_back(kWide);
    views.box.AppendMany(rows);
    SideBySide::Settle();
    for (const auto& [key, text] : keys) {
      views.Key(key, text);
      ExpectAlike(views, "after key " + std::to_string(key));
    }
  }
}

TEST(ListBoxViewTest, ClicksAndTheWheelAsInAListView) {
  SideBySide views(QSize(241, 251));
  std::vector<int> activated;
  QObject::connect(&views.box, &ListBox::lineActivated, [&](int row) { activated.push_back(row); });
  std::vector<int> reference_activated;
  QObject::connect(&views.reference, &QAbstractItemView::activated,
                   [&](const QModelIndex& index) { reference_activated.push_back(index.row()); });
  views.box.AppendMany(Rows(100));
  views.box.Append(kWide);
  SideBySide::Settle();
  const int row = views.box.RowHeight();
  const int width = views.box.viewport()->width();
  // Row middles and edges, the far right of a row, below the last row once scrolled to the end.
  const QPoint points[] = {
      {5, row / 2}, {width - 2, 3 * row + 1}, {100, 5 * row - 1}, {100, 5 * row}, {1, 1}};
  for (QPoint point : points) {
    views.Click(point);
    views.Click(point, QEvent::MouseButtonRelease);
    ExpectAlike(views, "click at " + std::to_string(point.x()) + "," + std::to_string(point.y()));
  }
  // Dragging over rows with the button held, then Ctrl and Shift clicks.
  views.Click({5, row + 2});
  for (int y : {2 * row + 2, 4 * row + 2, 3 * row + 2})
    views.Click({5, y}, QEvent::MouseMove);
  views.Click({5, 3 * row + 2}, QEvent::MouseButtonRelease);
  ExpectAlike(views, "dragged over rows");
  const std::pair<int, Qt::KeyboardModifiers> clicks[] = {
      {3, Qt::ControlModifier}, {6, Qt::ShiftModifier}, {6, Qt::ControlModifier}};
  for (const auto& [at_row, modifiers] : clicks) {
    views.Click({5, at_row * row + 2}, QEvent::MouseButtonPress, modifiers);
    views.Click({5, at_row * row + 2}, QEvent::MouseButtonRelease, modifiers);
    ExpectAlike(views, "click with modifiers " + std::to_string(modifiers.toInt()) + " on row " +
                           std::to_string(at_row));
  }
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
    views.Click({5, 2 * row + 2}, type);
  views.Key(Qt::Key_Return);
  EXPECT_EQ(activated, reference_activated);
  EXPECT_EQ(activated.size(), 2u);
  const QPoint turns[] = {{0, -120},  {0, -120}, {0, -360},   {0, 120}, {-120, 0},
                          {-60, -60}, {0, -40},  {0, -12000}, {240, 0}};
  for (QPoint turn : turns) {
    views.Wheel(turn);
    EXPECT_EQ(State(views.box), State(views.reference)) << "wheel " << turn.x() << "," << turn.y();
  }
  ExpectAlike(views, "after the wheel", true);
  views.box.Append("past the end");
  SideBySide::Settle();  // the reference lays the new row out on a timer
  ScrollEach(views, 1000, 0);
  views.Click({5, views.box.viewport()->height() - 2});
  ExpectAlike(views, "click below the last row");
  // The mouse over a row, then off the box.
  views.SendToEach(
      [] { return QHoverEvent(QEvent::HoverMove, QPointF(10, 30), QPointF(10, 30), QPointF()); },
      true);
  ExpectAlike(views, "hovered");
  views.SendToEach([] { return QEvent(QEvent::Leave); }, true);
  ExpectAlike(views, "left");
}

// Rows appended below the shown ones cost the viewport no paint, nor the scroll bar once its
// slider is at its shortest; rows appended or set among the shown ones repaint only themselves
// and what is below them.
TEST(ListBoxViewTest, ChangesRepaintOnlyTheRowsThatShow) {
  QWidget window;
  window.resize(300, 300);
  ListBox box;
  PlaceList(box, window, QRect(10, 10, 200, 200), ListColours::kBlackOnWhite);
  window.show();
  box.AppendMany(Rows(3));
  SideBySide::Settle();
  const int row = box.RowHeight();
  ASSERT_GT(row, 0);
  PaintRecorder recorder(*box.viewport());
  box.Append("alt.binaries.row.3");
  SideBySide::Settle();
  ASSERT_FALSE(recorder.painted.empty());
  for (const QRect& rect : recorder.painted)
    EXPECT_GE(rect.top(), 3 * row) << "a row above the new one was repainted";
  // The vertical bar comes, the viewport narrows and repaints; with this many rows the slider
  // is at its shortest.
  box.AppendMany(Rows(1000));
  SideBySide::Settle();
  recorder.painted.clear();
  PaintRecorder bar(*box.verticalScrollBar());
  for (int i = 0; i < 50; ++i) {
    box.Append("below " + std::to_string(i));
    SideBySide::Settle();
  }
  EXPECT_TRUE(recorder.painted.empty()) << recorder.painted.size() << " paints";
  EXPECT_TRUE(bar.painted.empty())
      << "the unmoved scroll bar was painted " << bar.painted.size() << " times";
  box.verticalScrollBar()->setValue(500);  // a bar that moves still paints
  SideBySide::Settle();
  EXPECT_FALSE(bar.painted.empty());
  box.verticalScrollBar()->setValue(0);
  SideBySide::Settle();
  recorder.painted.clear();
  box.SetAt(2, "set");
  SideBySide::Settle();
  ASSERT_EQ(recorder.painted.size(), 1u);
  EXPECT_EQ(recorder.painted[0], QRect(0, 2 * row, box.viewport()->width(), row));
}

}  // namespace
}  // namespace orvandel
