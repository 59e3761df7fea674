// A list view of one column whose rows all have the height and width of the last row's size
// hint, laid out by arithmetic instead of a walk over the rows: a change below the visible rows
// moves only the scroll bars, a change among them repaints only the rows it touches, and a paint
// draws only the rows in the exposed rect. Rows look, scroll and answer keys and the mouse as a
// QListView's with uniform item sizes in list mode (per-item vertical scrolling, per-pixel
// horizontal scrolling, rows as wide as the viewport or the last row, whichever is wider);
// selection, current row, type-ahead search, activation and hover are QAbstractItemView's own.
// Its scroll bars are QuietScrollBars: rows added under a slider that does not move repaint
// nothing at all. No row is hidden and keys do not step over disabled rows; wrapping, icon
// mode, spacing, a grid and right-to-left layout are not supported (a list box uses none).
// GUI thread only.
#pragma once

#include <QAbstractItemView>
#include <QPersistentModelIndex>
#include <QSize>

#include <utility>

#include "app/widgets/list_view_accessibility.h"

namespace orvandel {

class UniformListView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit UniformListView(QWidget* parent = nullptr);
  UniformListView(const UniformListView&) = delete;
  UniformListView& operator=(const UniformListView&) = delete;

  // The height of every row; 0 while there are none.
  int RowHeight() const { return row_size_.height(); }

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
  // How wide a row is drawn: the last row's width or the viewport's, whichever is wider.
  int RowWidth() const;
  // The first and last rows that meet `rect` (viewport coordinates), clamped to the rows there
  // are; first > last when none does.
  std::pair<int, int> RowsIn(const QRect& rect) const;
  QModelIndex RowIndex(int row) const;
  // Takes the rows' size from the last row's size hint; true when it changed.
  bool MeasureRows();
  // After rows changed from `first` on: the scroll bars follow, and what shows of the rows from
  // `first` down is repainted (all of the viewport when the rows' size changed).
  void RowsChangedFrom(int first);
  void RowsRemoved(const QModelIndex& parent, int start, int end);
  // How many whole rows the viewport shows.
  int RowsPerPage() const;

  QSize row_size_;                  // the last row's size hint, every row's size; empty when none
  QPersistentModelIndex hover_;     // the row under the mouse, as QAbstractItemView tracks it
  AccessibleRows accessible_rows_;  // the rows' interfaces screen readers asked for
};

}  // namespace orvandel
