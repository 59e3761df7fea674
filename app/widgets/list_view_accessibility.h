// What a screen reader sees of a UniformListView: a list (role List) whose children are its rows
// (role ListItem, named by the row's display text, with their selected, focused and offscreen
// states), and the events that tell it when the current row, the selection or the rows change.
//
// Row interfaces are made when a reader asks for a row and kept by row number until the rows
// from it on change; a row interface reads its row live, so it never shows stale text. While no
// reader is active a notification costs a check of QAccessible::isActive() and of a pointer, and a
// look into the view's (then empty) set of row interfaces. GUI thread only.
#pragma once

#include <QAccessible>
#include <QModelIndex>

#include <map>

namespace orvandel {

class UniformListView;

// The row interfaces of one view a reader has asked for, by row; the view owns it, so they go
// with the view. Qt owns each registered interface; this deletes them only through
// QAccessible::deleteAccessibleInterface.
class AccessibleRows {
 public:
  AccessibleRows() = default;
  ~AccessibleRows() { DropFrom(0); }
  AccessibleRows(const AccessibleRows&) = delete;
  AccessibleRows& operator=(const AccessibleRows&) = delete;

  // Row `row`'s interface, made on first ask. REQUIRES: 0 <= row < the view's row count.
  // Valid until the rows from `row` or before change, or the view goes.
  QAccessibleInterface* Row(UniformListView& view, int row);
  // Forgets the row interfaces from `first` on: those rows moved or left.
  void DropFrom(int first);

 private:
  std::map<int, QAccessible::Id> ids_;  // the registered row interfaces, by row
};

// Installs, once per process, the factory that gives every UniformListView its list interface.
void InstallListViewAccessibility();

// Events go to Qt while a reader is active (QAccessible::isActive()). This sends them, with every
// other event of the window's own (RouteReaderEventsTo), to `handler` instead, reader or not;
// nullptr sends them to Qt again. For tests: a platform without a reader never turns
// accessibility on.
void RouteListViewEventsTo(QAccessible::UpdateHandler handler);

// ---- what the view tells of itself ----
// The current row moved to `current`: a reader is told the row took the focus when the view has it.
void NotifyCurrentRow(UniformListView& view, const QModelIndex& current);
// The selection changed; `row` is a newly selected row, or -1 when rows were only deselected.
void NotifySelection(UniformListView& view, int row);
// Rows first..last were inserted; the row interfaces from `first` on are dropped, as they moved.
void NotifyRowsInserted(UniformListView& view, int first, int last);
// Rows first..last were removed.
void NotifyRowsRemoved(UniformListView& view, int first, int last);
// Every row may have changed.
void NotifyModelReset(UniformListView& view);

}  // namespace orvandel
