#include "app/widgets/list_box.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

#include "app/widgets/latin1.h"

namespace orvandel {

namespace {

// An emptied store of at least this many lines is freed off the thread that emptied it.
constexpr size_t kReleaseInBackgroundLines = 1 << 16;

}  // namespace

int ListBoxViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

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

ListBox::ListBox(QWidget* parent)
    : UniformListView(parent),
      view_model_(*this),
      pacer_(kFlushIntervalMs, [this] { Flush(); }),
      gui_thread_(std::this_thread::get_id()),
      lines_(std::make_unique<LineStore>()) {
  setModel(&view_model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(this, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { emit lineActivated(index.row()); });
}

ListBox::~ListBox() {
  setModel(nullptr);
}

void ListBox::PushLocked(Op op) {
  // Consecutive appends become one insertion in the widget.
  if (op.kind == Op::kAppend && !pending_.empty() && pending_.back().kind == Op::kAppend) {
    pending_.back().count += op.count;
    return;
  }
  // A reset makes everything before it moot.
  if (op.kind == Op::kReset)
    pending_.clear();
  pending_.push_back(op);
}

void ListBox::AfterChange() {
  if (std::this_thread::get_id() == gui_thread_) {
    if (holds_ == 0)
      Flush();
    return;
  }
  {
    MutexLock lock(mutex_);
    if (flush_scheduled_ || pending_.empty())
      return;
    flush_scheduled_ = true;
  }
  // Invoked by name so that the queued call carries no data of ours: the changes travel
  // through pending_, under our own lock.
  QMetaObject::invokeMethod(this, "PacedFlush", Qt::QueuedConnection);
}

void ListBox::PacedFlush() {
  pacer_.Request();
}

void ListBox::Flush() {
  pacer_.Cancel();
  std::deque<Op> ops;
  {
    MutexLock lock(mutex_);
    ops.swap(pending_);
    flush_scheduled_ = false;
  }
  for (const Op& op : ops) {
    switch (op.kind) {
      case Op::kAppend:
        view_model_.AppendRows(op.count);
        break;
      case Op::kRemove:
        view_model_.RemoveRow(op.count);
        break;
      case Op::kSet:
        view_model_.SetRow(op.count);
        break;
      case Op::kReset:
        view_model_.Reset(op.count);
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
  MutexLock lock(mutex_);
  if (row < 0 || static_cast<size_t>(row) >= lines_->size())
    return std::nullopt;
  const Shown shown = ShownPart(lines_->At(static_cast<size_t>(row)));
  if (!shown.cut)
    return ToDisplay(shown.bytes);
  return ToDisplay(shown.bytes) + QChar(0x2026);
}

int64_t ListBox::WidestText(int first, int last, const TextWidths& widths, int64_t floor) const {
  MutexLock lock(mutex_);
  // The store may have changed since the widget was told of these rows: what it holds now is
  // measured, and a change still to come is measured when it is shown.
  const size_t end = std::min(static_cast<size_t>(last) + 1, lines_->size());
  int64_t widest = floor;
  for (size_t row = static_cast<size_t>(first); row < end; ++row) {
    const Shown shown = ShownPart(lines_->At(row));
    widest = std::max(widest, widths.WidthAbove(widest, shown.bytes, shown.cut));
  }
  return widest;
}

void ListBox::Append(std::string line) {
  {
    MutexLock lock(mutex_);
    lines_->Append(line);
    PushLocked(Op{Op::kAppend, 1});
  }
  AfterChange();
}

void ListBox::AppendMany(std::vector<std::string> lines) {
  if (lines.empty())
    return;
  {
    MutexLock lock(mutex_);
    for (const std::string& line : lines)
      lines_->Append(line);
    PushLocked(Op{Op::kAppend, static_cast<int>(lines.size())});
  }
  AfterChange();
}

void ListBox::Clear() {
  ReplaceStore(std::make_unique<LineStore>());
}

void ListBox::Replace(std::vector<std::string> lines) {
  auto store = std::make_unique<LineStore>();
  for (const std::string& line : lines)
    store->Append(line);
  ReplaceStore(std::move(store));
}

void ListBox::ReplaceStore(std::unique_ptr<LineStore> lines) {
  std::unique_ptr<LineStore> old;
  {
    MutexLock lock(mutex_);
    const int count = static_cast<int>(lines->size());
    old = std::exchange(lines_, std::move(lines));
    PushLocked(Op{Op::kReset, count});
  }
  AfterChange();
  if (old->size() >= kReleaseInBackgroundLines)
    releaser_.Release(std::move(old));
}

std::vector<std::string> ListBox::TakeAll() {
  std::unique_ptr<LineStore> taken;
  {
    MutexLock lock(mutex_);
    taken = std::exchange(lines_, std::make_unique<LineStore>());
    PushLocked(Op{Op::kReset, 0});
  }
  AfterChange();
  return taken->Lines();
}

void ListBox::RemoveAt(int index) {
  {
    MutexLock lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= lines_->size())
      return;
    lines_->Remove(static_cast<size_t>(index));
    PushLocked(Op{Op::kRemove, index});
  }
  AfterChange();
}

void ListBox::SetAt(int index, std::string line) {
  {
    MutexLock lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= lines_->size())
      return;
    lines_->Set(static_cast<size_t>(index), line);
    PushLocked(Op{Op::kSet, index});
  }
  AfterChange();
}

void ListBox::HoldShowing() {
  if (std::this_thread::get_id() == gui_thread_)
    ++holds_;
}

void ListBox::ResumeShowing() {
  if (std::this_thread::get_id() != gui_thread_ || holds_ == 0)
    return;
  if (--holds_ == 0)
    Flush();
}

int ListBox::Count() const {
  MutexLock lock(mutex_);
  return static_cast<int>(lines_->size());
}

std::vector<std::string> ListBox::Lines() const {
  MutexLock lock(mutex_);
  return lines_->Lines();
}

std::optional<std::string> ListBox::LineAt(int index) const {
  MutexLock lock(mutex_);
  if (index < 0 || static_cast<size_t>(index) >= lines_->size())
    return std::nullopt;
  return std::string(lines_->At(static_cast<size_t>(index)));
}

int ListBox::SelectedIndex() {
  Flush();
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  if (selected.isEmpty())
    return -1;
  return selected.front().row();
}

void ListBox::Select(int index) {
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
