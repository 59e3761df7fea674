// A list view of one column whose rows all have the height of the last row's size hint and the
// width of the widest row, laid out by arithmetic instead of a walk over the rows: a change
// below the visible rows moves only the scroll bars, a change among them repaints only the rows
// it touches, and a paint draws only the rows in the exposed rect. Rows look, scroll and answer
// keys and the mouse as a QListView's with uniform item sizes in list mode (per-item vertical
// scrolling, per-pixel horizontal scrolling); selection, current row, type-ahead search,
// activation and hover are QAbstractItemView's own.
//
// Where it differs, it is so that every row can be read: rows are as wide as the viewport or the
// widest row, whichever is wider, so none is drawn cut short; Left and Right scroll sideways by a
// few characters, as the arrows of the horizontal bar and a sideways wheel do; and a row the
// viewport cuts shows whole in a tooltip. And so that the keys alone can pick a row: a key that
// moves along the rows selects the row it lands on even when that is the current row already
// (Tab into a list makes its first row current but selects none; in a list of one row, or with
// Home on the first, no key would select it otherwise).
//
// A row's width is measured from its text by a table of character widths (the subclass reads its
// rows' texts), not by laying it out. The rows a change shows are measured at once when they are
// few (up to kMeasuredAtOnce); a flood of them is measured in steps of kMeasuredPerStep rows
// between the event loop's other work, so that showing them waits for no measure. While rows
// still pour in, a step comes only every kFloodStepGapMs, as measuring takes the lock of the
// worker that sends them; the bar catches up once they stop. The widest grows as rows arrive and
// change; rows that go are measured away again in lists of up to kRemeasuredRows, while a longer
// list keeps its width until it is emptied or replaced.
//
// Its scroll bars are QuietScrollBars: rows added under a slider that does not move repaint
// nothing at all. No row is hidden and keys do not step over disabled rows; wrapping, icon mode,
// spacing, a grid and right-to-left layout are not supported (a list box uses none).
// GUI thread only.
#pragma once

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QPersistentModelIndex>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/widgets/list_view_accessibility.h"
#include "app/widgets/text_widths.h"

namespace orvandel {

class UniformListView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit UniformListView(QWidget* parent = nullptr);
  UniformListView(const UniformListView&) = delete;
  UniformListView& operator=(const UniformListView&) = delete;

  // Lists of up to this many rows are measured again when rows go or change, so that their
  // width can shrink; measuring them takes about a millisecond.
  static constexpr int kRemeasuredRows = 50000;
  // The most rows a change measures before it shows them, a fraction of a millisecond's work.
  static constexpr int kMeasuredAtOnce = 16384;
  // The most rows measured in one turn of the event loop when more wait.
  static constexpr int kMeasuredPerStep = 65536;
  // While rows arrive at least this often, measuring steps come this far apart.
  static constexpr int kFloodStepGapMs = 50;

  // The height of every row; 0 while there are none.
  int RowHeight() const { return row_height_; }
  // The widest row's width, as measured; 0 while there are none.
  int WidestRow() const { return widest_; }
  // How many rows wait for their measure, which the widest does not include yet.
  int RowsToMeasure() const { return std::max(RowCount() - unmeasured_, 0); }

  void setModel(QAbstractItemModel* model) override;
  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void doItemsLayout() override;
  void reset() override;

  // The row interfaces screen readers asked for; for the view's accessibility interface.
  AccessibleRows& AccessibleRowCache() { return accessible_rows_; }

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void initViewItemOption(QStyleOptionViewItem* option) const override;

  // How wide the widest text of rows first..last is drawn, at most, by `widths`, in 1/64 pixel:
  // the texts as the model shows them. When none can be wider than `floor`, any width up to
  // `floor` (TextWidths::WidthAbove). REQUIRES: 0 <= first <= last < the row count.
  virtual int64_t WidestText(int first, int last, const TextWidths& widths,
                             int64_t floor) const = 0;

  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;

  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                   const QList<int>& roles = QList<int>()) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  int RowCount() const;
  // Row `row` in viewport coordinates; valid for any row number, shown or not.
  QRect RowRect(int row) const;
  // How wide a row is drawn: the widest row's width or the viewport's, whichever is wider.
  int RowWidth() const;
  // How far the horizontal bar moves for an arrow, a key or a third of a wheel notch.
  int SidewaysStep() const;
  // The first and last rows that meet `rect` (viewport coordinates), clamped to the rows there
  // are; first > last when none does.
  std::pair<int, int> RowsIn(const QRect& rect) const;
  QModelIndex RowIndex(int row) const;
  // Takes the rows' height from the last row's size hint; true when it changed.
  bool MeasureRowHeight();
  // The character widths of the font rows are drawn in, measured once per font and style.
  const TextWidths& CurrentTextWidths();
  // What the style adds to the width of a row's text.
  int MeasureTextMargin() const;
  // How wide the widest of rows first..last is laid out, or `known` when that is wider; rows no
  // wider than `known` are not summed.
  int MeasureWidest(int first, int last, int known);
  // Takes the widest row from every row, now.
  void MeasureEveryRow();
  // Every row may have another width: measures them anew, as new rows are.
  void MeasureAgain();
  // Rows from `first` on are new (or moved): measures up to kMeasuredAtOnce of the rows not
  // measured yet, and leaves the rest to steps.
  void MeasureNewRows(int first);
  // Measures up to `most` rows not measured yet; a step is due while any are left.
  void MeasureWaitingRows(int most);
  // One step: measures waiting rows, and the bars and rows follow a new width.
  void MeasureStep();
  // After rows went or changed: a list short enough is measured again, as its widest may be gone.
  void MeasureWidthsAfterLoss();
  // After rows changed from `first` on, their height and widths measured: the scroll bars
  // follow, and what shows of the rows from `first` down is repainted (all of the viewport when
  // the rows' size changed from `old_size`).
  void RowsChangedFrom(int first, QSize old_size);
  void RowsRemoved(const QModelIndex& parent, int start, int end);
  // The rows' width and height as drawn now.
  QSize RowSize() const { return {RowWidth(), row_height_}; }
  // Row `index` in full, when the viewport cuts its text; nothing when it shows whole.
  std::optional<QString> CutRowText(const QModelIndex& index) const;
  // Shows a cut row whole in a tooltip, or hides the tooltip over any other place.
  void ShowCutRow(const QHelpEvent& help);
  // How many whole rows the viewport shows.
  int RowsPerPage() const;

  int row_height_ = 0;   // every row's height: the last row's size hint's; 0 when none
  int widest_ = 0;       // the widest row's width as measured, margins included; 0 when none
  int unmeasured_ = 0;   // the first row not measured yet; the row count when all are
  QTimer measure_step_;  // runs MeasureStep when the event loop has time, while rows wait
  QElapsedTimer since_rows_arrived_;       // since rows were last inserted; invalid before any
  std::optional<TextWidths> text_widths_;  // of the font rows are drawn in; none until needed
  int text_margin_ = 0;                    // what the style adds to a text's width, both sides
  QPersistentModelIndex hover_;     // the row under the mouse, as QAbstractItemView tracks it
  AccessibleRows accessible_rows_;  // the rows' interfaces screen readers asked for
};

}  // namespace orvandel
