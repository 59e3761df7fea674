#include "app/widgets/list_box.h"

#include <QMetaObject>

#include <algorithm>
#include <thread>
#include <utility>

#include "app/base/mutex.h"

#include "app/widgets/latin1.h"

namespace orvandel {

int ListBoxViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

// rows_ can lag behind the store while changes wait, so a row the view still has may already be
// gone there; it then shows as blank.
QVariant ListBoxViewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_)
    return {};
  std::optional<QString> shown = box_.ShownLine(index.row());
  if (!shown)
    return {};
  return *std::move(shown);
}

void ListBoxViewModel::AppendRows(int count) {
  if (count <= 0)
    return;
  // Qt takes the last row inclusively: 3 rows added to 5 are announced as 5 to 7. rows_ has to
  // change between the begin and end calls.
  beginInsertRows(QModelIndex(), rows_, rows_ + count - 1);
  rows_ += count;
  endInsertRows();
}

void ListBoxViewModel::RemoveRow(int row) {
  if (row < 0 || row >= rows_)
    return;
  beginRemoveRows(QModelIndex(), row, row);
  --rows_;
  endRemoveRows();
}

void ListBoxViewModel::SetRow(int row) {
  if (row < 0 || row >= rows_)
    return;
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed);
}

void ListBoxViewModel::Reset(int rows) {
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

// Passes the lines' news on to the list box: at once on the GUI thread, by one queued call by
// name from a worker (it carries no data of ours: the changes wait in the lines, under their
// lock). Outlives the list box while a worker is still telling it.
class ListBox::Watcher final : public LinesWatcher {
 public:
  explicit Watcher(ListBox& box)
      : gui_box_(box), gui_thread_(std::this_thread::get_id()), box_(&box) {}

  void LinesChanged() override {
    if (OnGuiThread()) {
      gui_box_.ChangedOnGuiThread();
      return;
    }
    MutexLock lock(mutex_);
    if (box_ == nullptr || flush_scheduled_)
      return;
    flush_scheduled_ = true;
    QMetaObject::invokeMethod(box_, "PacedFlush", Qt::QueuedConnection);
  }
  void HoldShowing() override {
    if (OnGuiThread())
      ++gui_box_.holds_;
  }
  void ResumeShowing() override {
    if (!OnGuiThread() || gui_box_.holds_ == 0)
      return;
    if (--gui_box_.holds_ == 0)
      gui_box_.Flush();
  }

  // GUI thread: a flush is under way; a worker's change after this asks for another.
  void FlushStarts() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    flush_scheduled_ = false;
  }
  // GUI thread: the list box is going; a worker still telling asks it for nothing.
  void Detach() EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    box_ = nullptr;
  }

 private:
  bool OnGuiThread() const { return std::this_thread::get_id() == gui_thread_; }

  ListBox& gui_box_;                  // the list box, touched only on the GUI thread
  const std::thread::id gui_thread_;  // the thread that may touch the widget
  // Innermost: a worker holds it only to post its request.
  Mutex mutex_;
  ListBox* box_ GUARDED_BY(mutex_);                  // a worker's request goes here; null once gone
  bool flush_scheduled_ GUARDED_BY(mutex_) = false;  // a queued flush is on its way
};

ListBox::ListBox(QWidget* parent) : ListBox(std::make_unique<ListLines>(), nullptr, parent) {}

ListBox::ListBox(ListLines& lines, QWidget* parent) : ListBox(nullptr, &lines, parent) {}

ListBox::ListBox(std::unique_ptr<ListLines> own, ListLines* given, QWidget* parent)
    : UniformListView(parent),
      own_lines_(std::move(own)),
      lines_(given != nullptr ? *given : *own_lines_),
      view_model_(*this),
      pacer_(kFlushIntervalMs, [this] { Flush(); }),
      watcher_(std::make_shared<Watcher>(*this)) {
  setModel(&view_model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(this, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { emit lineActivated(index.row()); });
  lines_.Watch(watcher_);
  Flush();
}

ListBox::~ListBox() {
  watcher_->Detach();
  lines_.Watch(nullptr);
  setModel(nullptr);
}

void ListBox::ChangedOnGuiThread() {
  if (holds_ == 0)
    Flush();
}

void ListBox::PacedFlush() {
  pacer_.Request();
}

void ListBox::Flush() {
  pacer_.Cancel();
  watcher_->FlushStarts();
  for (const LinesChange& change : lines_.TakeChanges()) {
    switch (change.kind) {
      case LinesChange::kAppend:
        view_model_.AppendRows(change.count);
        break;
      case LinesChange::kRemove:
        view_model_.RemoveRow(change.count);
        break;
      case LinesChange::kSet:
        view_model_.SetRow(change.count);
        break;
      case LinesChange::kReset:
        view_model_.Reset(change.count);
        break;
    }
  }
}

ListBox::Shown ListBox::ShownPart(std::string_view line) {
  constexpr size_t kShown = ListBoxViewModel::kShownChars;
  if (line.size() <= kShown)
    return {line, false};
  return {line.substr(0, kShown), true};
}

std::optional<QString> ListBox::ShownLine(int row) const {
  return lines_.ReadLocked([row](const LineStore& lines) -> std::optional<QString> {
    if (row < 0 || static_cast<size_t>(row) >= lines.size())
      return std::nullopt;
    const Shown shown = ShownPart(lines.At(static_cast<size_t>(row)));
    if (!shown.cut)
      return ToDisplay(shown.bytes);
    return ToDisplay(shown.bytes) + QChar(0x2026);
  });
}

int64_t ListBox::WidestText(int first, int last, const TextWidths& widths, int64_t floor) const {
  // The lines may have changed since the widget was told of these rows: what they hold now is
  // measured, and a change still to come is measured when it is shown.
  return lines_.ReadLocked([&](const LineStore& lines) {
    const size_t end = std::min(static_cast<size_t>(last) + 1, lines.size());
    int64_t widest = floor;
    for (size_t row = static_cast<size_t>(first); row < end; ++row) {
      const Shown shown = ShownPart(lines.At(row));
      widest = std::max(widest, widths.WidthAbove(widest, shown.bytes, shown.cut));
    }
    return widest;
  });
}

int ListBox::SelectedIndex() {
  // Brings the model up to date first, so the row returned accounts for removals still queued. A
  // worker's later change can make it stale.
  Flush();
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  if (selected.isEmpty())
    return -1;
  return selected.front().row();
}

void ListBox::Select(int index) {
  // Without this, a line a worker has just appended would have no row to select yet.
  Flush();
  if (index < 0 || index >= view_model_.rowCount()) {
    clearSelection();
    return;
  }
  const QModelIndex target = view_model_.index(index);
  setCurrentIndex(target);
  selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
}

}  // namespace orvandel
