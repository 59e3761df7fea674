#include "app/widgets/list_view_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QPointer>
#include <QWindow>

#include "app/widgets/reader_events.h"
#include "app/widgets/uniform_list_view.h"

namespace orvandel {
namespace {

bool EventsWanted() {
  return ReaderEventsWanted();
}

void Send(QAccessibleEvent& event) {
  SendReaderEvent(event);
}

// One row of a list; reads the row from the view each time it is asked.
class ListRowAccessible : public QAccessibleInterface {
 public:
  ListRowAccessible(UniformListView& view, int row) : view_(&view), row_(row) {}
  ListRowAccessible(const ListRowAccessible&) = delete;
  ListRowAccessible& operator=(const ListRowAccessible&) = delete;

  int Row() const { return row_; }
  const UniformListView* View() const { return view_.data(); }

  bool isValid() const override { return Index().isValid(); }
  // A row is no QObject of its own.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    const QModelIndex index = Index();
    if (!index.isValid())
      return {};
    switch (t) {
      case QAccessible::Name:
        return index.data(Qt::DisplayRole).toString();
      case QAccessible::Description:
        return index.data(Qt::AccessibleDescriptionRole).toString();
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}  // rows are read-only

  QRect rect() const override {
    const QModelIndex index = Index();
    if (!index.isValid())
      return {};
    const QRect shown = view_->visualRect(index);
    return QRect(view_->viewport()->mapToGlobal(shown.topLeft()), shown.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }

  QAccessible::State state() const override {
    QAccessible::State state;
    const QModelIndex index = Index();
    if (!index.isValid()) {
      state.invalid = true;
      return state;
    }
    const Qt::ItemFlags flags = index.flags();
    state.selectable = flags.testFlag(Qt::ItemIsSelectable);
    state.focusable = true;
    state.disabled = !flags.testFlag(Qt::ItemIsEnabled);
    if (const QItemSelectionModel* selections = view_->selectionModel())
      state.selected = selections->isSelected(index);
    state.focused = view_->hasFocus() && view_->currentIndex() == index;
    if (!view_->viewport()->rect().intersects(view_->visualRect(index))) {
      state.invisible = true;
      state.offscreen = true;
    }
    return state;
  }

 private:
  // The row's index, or an invalid one when the view or the row is gone.
  QModelIndex Index() const {
    if (!view_ || !view_->model())
      return {};
    return view_->model()->index(row_, 0, view_->rootIndex());
  }

  QPointer<UniformListView> view_;  // the list's view; cleared when it goes
  int row_;                         // which row this is
};

// The list itself: the view's widget interface with its rows as children.
class ListViewAccessible : public QAccessibleWidget {
 public:
  explicit ListViewAccessible(UniformListView& view)
      : QAccessibleWidget(&view, QAccessible::List), view_(view) {}
  ListViewAccessible(const ListViewAccessible&) = delete;
  ListViewAccessible& operator=(const ListViewAccessible&) = delete;

  int childCount() const override {
    return view_.model() ? view_.model()->rowCount(view_.rootIndex()) : 0;
  }

  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount())
      return nullptr;
    return view_.AccessibleRowCache().Row(view_, index);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* row = dynamic_cast<const ListRowAccessible*>(child);
    if (!row || row->View() != &view_ || row->Row() >= childCount())
      return -1;
    return row->Row();
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const QModelIndex index = view_.indexAt(view_.viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
  }

  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = view_.currentIndex();
    if (!view_.hasFocus() || !current.isValid())
      return nullptr;
    return child(current.row());
  }

 private:
  UniformListView& view_;  // the view; outlives this (the cache deletes it when the view goes)
};

QAccessibleInterface* ListViewFactory(const QString&, QObject* object) {
  auto* view = qobject_cast<UniformListView*>(object);
  if (!view)
    return nullptr;
  // The factory hands Qt a new interface, which Qt owns and deletes when the view goes.
  return new ListViewAccessible(*view);
}

void SendModelChange(UniformListView& view, QAccessibleTableModelChangeEvent::ModelChangeType type,
                     int first, int last) {
  QAccessibleTableModelChangeEvent event(&view, type);
  event.setFirstRow(first);
  event.setLastRow(last);
  Send(event);
}

}  // namespace

QAccessibleInterface* AccessibleRows::Row(UniformListView& view, int row) {
  if (const auto found = ids_.find(row); found != ids_.end())
    return QAccessible::accessibleInterface(found->second);
  // Qt owns a registered interface: deleted through deleteAccessibleInterface (DropFrom) or at
  // the accessibility cache's clean-up.
  auto* made = new ListRowAccessible(view, row);
  ids_[row] = QAccessible::registerAccessibleInterface(made);
  return made;
}

void AccessibleRows::DropFrom(int first) {
  for (auto it = ids_.lower_bound(first); it != ids_.end();) {
    QAccessible::deleteAccessibleInterface(it->second);
    it = ids_.erase(it);
  }
}

void InstallListViewAccessibility() {
  static const bool installed = (QAccessible::installFactory(&ListViewFactory), true);
  (void)installed;
}

void RouteListViewEventsTo(QAccessible::UpdateHandler handler) {
  RouteReaderEventsTo(handler);
}

void NotifyCurrentRow(UniformListView& view, const QModelIndex& current) {
  if (!EventsWanted() || !current.isValid() || !view.hasFocus())
    return;
  QAccessibleEvent event(&view, QAccessible::Focus);
  event.setChild(current.row());
  Send(event);
}

void NotifySelection(UniformListView& view, int row) {
  if (!EventsWanted())
    return;
  QAccessibleEvent event(&view, row >= 0 ? QAccessible::Selection : QAccessible::SelectionRemove);
  if (row >= 0)
    event.setChild(row);
  Send(event);
}

void NotifyRowsInserted(UniformListView& view, int first, int last) {
  // Rows appended after the last leave every known row where it was.
  view.AccessibleRowCache().DropFrom(first);
  if (EventsWanted())
    SendModelChange(view, QAccessibleTableModelChangeEvent::RowsInserted, first, last);
}

void NotifyRowsRemoved(UniformListView& view, int first, int last) {
  view.AccessibleRowCache().DropFrom(first);
  if (EventsWanted())
    SendModelChange(view, QAccessibleTableModelChangeEvent::RowsRemoved, first, last);
}

void NotifyModelReset(UniformListView& view) {
  view.AccessibleRowCache().DropFrom(0);
  if (EventsWanted())
    SendModelChange(view, QAccessibleTableModelChangeEvent::ModelReset, 0, -1);
}

}  // namespace orvandel
