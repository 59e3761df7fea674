// Rows wider than a list box: the horizontal bar reaches the widest of them however the rows
// arrive, change or go, every row is laid out wide enough to be drawn whole, a row that the
// viewport cuts shows whole in a tooltip, and the keys and the wheel scroll sideways.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/latin1.h"
#include "app/widgets/list_box.h"
#include "app/widgets/uniform_list_view.h"
#include "app/widgets/widget_style.h"
#include "tests/support/event_loop.h"
#include "tests/widgets/numbered_rows.h"

namespace orvandel {
namespace {

using test_support::Rows;
using test_support::WaitUntil;

const std::string kBanner = "inn-peer.test InterNetNews NNRP server INN 2.7.1 ready (posting ok)";
const std::string kLogLine = "nntps://127.0.0.1:5563   found 2 newsgroups";
const std::string kWider =
    "news.a-server-whose-name-is-much-wider-than-any-list-box-of-the-window.example:119 200 "
    "server ready - posting allowed";

// A list box as the window places one: the server log's size, the window's font.
class PlacedBox {
  QWidget page_;  // declared first so that it goes last, when the box has left it

 public:
  explicit PlacedBox(QSize size = {241, 251}) {
    page_.setFont(DefaultFont());
    page_.resize(size.width() + 20, size.height() + 20);
    PlaceList(box, page_, QRect(QPoint(10, 10), size), ListColours::kBlackOnWhite);
    page_.show();
    test_support::Pump(20);
  }

  ListBox box;
};

// The style option the box's delegate draws and measures its rows with.
QStyleOptionViewItem RowOption(ListBox& box) {
  QStyleOptionViewItem option;
  option.initFrom(&box);
  option.widget = &box;
  option.font = box.font();
  option.fontMetrics = QFontMetrics(option.font);
  option.decorationPosition = QStyleOptionViewItem::Left;
  return option;
}

// How wide row `row` must be for the box's delegate to draw it whole.
int NeededWidth(ListBox& box, int row) {
  return box.itemDelegate()->sizeHint(RowOption(box), box.model()->index(row, 0)).width();
}

// How wide the rows are laid out: what the viewport shows and what the bar scrolls to.
int ContentsWidth(ListBox& box) {
  return box.horizontalScrollBar()->maximum() + box.viewport()->width();
}

// The bar reaches the widest row, and no further than that row and a little; each row is laid
// out at least as wide as it needs.
void ExpectBarSpansTheWidestRow(ListBox& box, const std::string& what) {
  SCOPED_TRACE(what);
  box.Flush();
  const int rows = box.model()->rowCount();
  ASSERT_EQ(rows, box.Count());
  int widest = 0;
  for (int row = 0; row < rows; ++row) {
    const int needed = NeededWidth(box, row);
    widest = std::max(widest, needed);
    EXPECT_GE(box.visualRect(box.model()->index(row, 0)).width(), needed) << "row " << row;
  }
  const int shown = box.viewport()->width();
  if (widest <= shown) {
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0);
    return;
  }
  EXPECT_GE(ContentsWidth(box), widest);
  // Kerning can only narrow a text: the measure may exceed the widest row by a little.
  EXPECT_LE(ContentsWidth(box), widest + widest / 20 + box.fontMetrics().averageCharWidth());
}

TEST(ListBoxWideRowsTest, TheBarSpansTheWidestRowAsRowsArriveChangeAndGo) {
  PlacedBox placed;
  ListBox& box = placed.box;
  box.AppendMany(Rows(5));
  ExpectBarSpansTheWidestRow(box, "short rows");
  box.Append(kBanner);
  ExpectBarSpansTheWidestRow(box, "a banner");
  box.AppendMany(Rows(30));
  ExpectBarSpansTheWidestRow(box, "short rows after the banner");
  box.Append(kLogLine);
  ExpectBarSpansTheWidestRow(box, "a log line narrower than the banner");
  box.SetAt(3, kWider);
  ExpectBarSpansTheWidestRow(box, "a row set wider than any");
  box.SetAt(3, "short again");
  ExpectBarSpansTheWidestRow(box, "the widest row set short");
  box.RemoveAt(5);  // the banner
  ExpectBarSpansTheWidestRow(box, "the widest row removed");
  box.Clear();
  ExpectBarSpansTheWidestRow(box, "cleared");
  EXPECT_FALSE(box.horizontalScrollBar()->isVisibleTo(&box));
  box.Replace({kLogLine, kBanner, "short"});
  ExpectBarSpansTheWidestRow(box, "replaced");
  box.Append(std::string(ListBoxViewModel::kShownChars + 500, 'w'));
  ExpectBarSpansTheWidestRow(box, "a line longer than is shown of it");
  box.TakeAll();
  ExpectBarSpansTheWidestRow(box, "taken");
}

TEST(ListBoxWideRowsTest, RowsFromAWorkerAreMeasuredWhenTheyAreShown) {
  PlacedBox placed;
  ListBox& box = placed.box;
  std::thread worker([&box] {
    box.Append(kWider);
    for (int i = 0; i < 2000; ++i)
      box.Append("alt.test." + std::to_string(i));
    box.Append(kBanner);
  });
  worker.join();
  ASSERT_TRUE(WaitUntil([&] { return box.model()->rowCount() == box.Count(); }));
  ExpectBarSpansTheWidestRow(box, "from a worker");
}

// A search that matches millions of lines: the rows show without waiting for their measure,
// which follows in steps until the bar reaches the widest of them.
TEST(ListBoxWideRowsTest, AFloodOfRowsIsMeasuredInStepsAfterItShows) {
  PlacedBox placed;
  ListBox& box = placed.box;
  const int half = 2 * UniformListView::kMeasuredPerStep;
  std::vector<std::string> flood = Rows(half, "alt.flood.");
  flood.push_back(kWider);
  const std::vector<std::string> after = Rows(half, "alt.after.");
  flood.insert(flood.end(), after.begin(), after.end());
  box.AppendMany(flood);  // on the GUI thread: shown at once, in one flush
  ASSERT_EQ(box.model()->rowCount(), 2 * half + 1);
  ASSERT_TRUE(WaitUntil([&] { return ContentsWidth(box) >= NeededWidth(box, half); }));
  EXPECT_GE(box.visualRect(box.model()->index(half, 0)).width(), NeededWidth(box, half));
  box.Clear();
  ExpectBarSpansTheWidestRow(box, "cleared while measuring");
}

TEST(ListBoxWideRowsTest, ANewFontRemeasuresTheRows) {
  PlacedBox placed;
  ListBox& box = placed.box;
  box.AppendMany({kBanner, kLogLine});
  ExpectBarSpansTheWidestRow(box, "the window's font");
  box.setFont(NamedFont("Dialog", true, 18));
  test_support::Pump(20);
  ExpectBarSpansTheWidestRow(box, "a larger bold font");
  box.setFont(NamedFont("Dialog", false, 8));
  test_support::Pump(20);
  ExpectBarSpansTheWidestRow(box, "a small font");
}

// A font that kerns some pairs wider than their characters' advances ("-O", "AA", "o-"): a row
// of them can need a pixel more than the quick measure gives it.
TEST(ListBoxWideRowsTest, ARowAPixelWiderThanItsMeasureIsDrawnWholeNotCutShort) {
  PlacedBox placed({50, 60});
  ListBox& box = placed.box;
  QFont widening("DejaVu Sans");
  widening.setPixelSize(13);
  box.setFont(widening);
  if (QFontInfo(box.font()).family() != "DejaVu Sans")
    GTEST_SKIP() << "DejaVu Sans is not installed";
  box.Append("news-O-O-O-J");
  box.Flush();
  test_support::Pump(20);
  const QModelIndex row = box.model()->index(0, 0);
  const int needed = NeededWidth(box, 0);
  ASSERT_GT(needed, box.WidestRow()) << "the row no longer needs more than its measure";
  ASSERT_LE(needed, box.WidestRow() + 2);
  QScrollBar& bar = *box.horizontalScrollBar();
  bar.setValue(bar.maximum());
  test_support::Pump(20);
  // What the row looks like drawn with all the room it needs, at the same place.
  QStyleOptionViewItem option = RowOption(box);
  option.rect = QRect(-bar.value(), 0, needed, box.RowHeight());
  option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
  QImage whole(box.viewport()->width(), box.RowHeight(), QImage::Format_RGB32);
  whole.fill(box.palette().color(QPalette::Base));
  {
    QPainter painter(&whole);
    box.itemDelegate()->paint(&painter, option, row);
  }
  const QImage shown = box.viewport()
                           ->grab(QRect(0, 0, whole.width(), whole.height()))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(shown == whole) << "the row's end is drawn otherwise: cut short with an ellipsis";
}

// The tooltip a help event at `at` (viewport coordinates) shows, as text; nothing when none.
std::optional<QString> TipAt(ListBox& box, QPoint at) {
  QToolTip::hideText();
  WaitUntil([] { return !QToolTip::isVisible(); });
  QHelpEvent event(QEvent::ToolTip, at, box.viewport()->mapToGlobal(at));
  QApplication::sendEvent(box.viewport(), &event);
  if (!QToolTip::isVisible())
    return std::nullopt;
  QTextDocument tip;
  tip.setHtml(QToolTip::text());
  return tip.toRawText();
}

TEST(ListBoxWideRowsTest, ATooltipShowsACutRowWhole) {
  PlacedBox placed;
  ListBox& box = placed.box;
  const std::string marked = "<b>200</b> &amp; " + kBanner;  // shown as the text it is
  std::string longest;  // a greeting of 512 bytes, wider than any screen
  while (longest.size() < 512)
    longest += "very long greeting ";
  longest.resize(512);
  box.AppendMany({"short.row", kBanner, kLogLine, marked, "x\xe9\xff\xa0y", longest});
  box.Flush();
  test_support::Pump(20);
  const int height = box.RowHeight();
  const auto middle_of = [&](int row) { return QPoint(20, row * height + height / 2); };
  struct Case {
    int row;
    std::optional<std::string> tip;  // nothing: no tooltip
  };
  const std::vector<Case> unscrolled = {{0, std::nullopt}, {1, kBanner},      {2, kLogLine},
                                        {3, marked},       {4, std::nullopt}, {5, longest}};
  for (const Case& c : unscrolled) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    const std::optional<QString> tip = TipAt(box, middle_of(c.row));
    ASSERT_EQ(tip.has_value(), c.tip.has_value());
    if (c.tip) {
      EXPECT_EQ(*tip, ToDisplay(*c.tip));
    }
  }
  EXPECT_EQ(TipAt(box, middle_of(7)), std::nullopt) << "below the last row";
  // A row that fits on the screen is read on one line, not wrapped into a narrow box.
  ASSERT_TRUE(TipAt(box, middle_of(1)));
  for (QWidget* tip : QApplication::topLevelWidgets()) {
    if (tip->inherits("QLabel") && tip->isVisible()) {
      EXPECT_LT(tip->height(), 2 * tip->fontMetrics().height()) << "the banner wraps";
    }
  }
  // Scrolled to the end, the short rows' starts are hidden: each is cut now.
  box.horizontalScrollBar()->setValue(box.horizontalScrollBar()->maximum());
  test_support::Pump(20);
  EXPECT_EQ(TipAt(box, middle_of(0)), ToDisplay("short.row"));
  EXPECT_EQ(TipAt(box, middle_of(4)), ToDisplay("x\xe9\xff\xa0y"));
  QToolTip::hideText();
}

TEST(ListBoxWideRowsTest, KeysAndTheWheelScrollSideways) {
  PlacedBox placed;
  ListBox& box = placed.box;
  box.AppendMany(Rows(10));
  box.Append(kWider);
  box.Select(2);
  box.setFocus();
  test_support::Pump(20);
  QScrollBar& bar = *box.horizontalScrollBar();
  ASSERT_GT(bar.maximum(), 0);
  const auto key = [&](Qt::Key which) {
    QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
  };
  key(Qt::Key_Left);
  EXPECT_EQ(bar.value(), 0) << "Left at the start";
  key(Qt::Key_Right);
  const int step = bar.value();
  EXPECT_GT(step, 0) << "Right scrolls";
  // A step is a few characters, so a row is read a piece at a time, not thrown to its end.
  EXPECT_LT(step, bar.maximum());
  EXPECT_LE(step, box.viewport()->width() / 2);
  key(Qt::Key_Right);
  EXPECT_EQ(bar.value(), 2 * step);
  key(Qt::Key_Left);
  EXPECT_EQ(bar.value(), step);
  EXPECT_EQ(box.SelectedIndex(), 2) << "sideways keys leave the current row";
  key(Qt::Key_End);
  EXPECT_EQ(box.SelectedIndex(), 10);
  for (int i = 0; i < 1000 && bar.value() < bar.maximum(); ++i)
    key(Qt::Key_Right);
  EXPECT_EQ(bar.value(), bar.maximum()) << "Right reaches the end of the widest row";
  // A wheel turned sideways, one notch back.
  QWheelEvent wheel(QPointF(20, 20), box.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                    QPoint(120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(box.viewport(), &wheel);
  EXPECT_LT(bar.value(), bar.maximum());
  EXPECT_GT(bar.value(), 0) << "one notch does not throw the row back to its start";
}

}  // namespace
}  // namespace orvandel
