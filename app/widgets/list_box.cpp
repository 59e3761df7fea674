#include "app/widgets/list_box.h"

#include <QMetaObject>

#include "app/widgets/latin1.h"

namespace orvandel {

int ListBoxViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ListBoxViewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid())
    return {};
  const auto row = static_cast<size_t>(index.row());
  if (row >= lines_.size())
    return {};
  const std::string& line = lines_[row];
  if (line.size() <= kShownChars)
    return ToDisplay(line);
  return ToDisplay(line.substr(0, kShownChars)) + QChar(0x2026);
}

std::string ListBoxViewModel::ShownPart(std::string line) {
  if (line.size() > kShownChars + 1) {
    line.resize(kShownChars + 1);
    line.shrink_to_fit();
  }
  return line;
}

void ListBoxViewModel::AppendRows(std::vector<std::string> lines) {
  if (lines.empty())
    return;
  const int first = static_cast<int>(lines_.size());
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(lines.size()) - 1);
  lines_.reserve(lines_.size() + lines.size());
  for (std::string& line : lines)
    lines_.push_back(ShownPart(std::move(line)));
  endInsertRows();
}

void ListBoxViewModel::RemoveRow(int row) {
  if (row < 0 || row >= static_cast<int>(lines_.size()))
    return;
  beginRemoveRows(QModelIndex(), row, row);
  lines_.erase(lines_.begin() + row);
  endRemoveRows();
}

void ListBoxViewModel::SetRow(int row, std::string line) {
  if (row < 0 || row >= static_cast<int>(lines_.size()))
    return;
  lines_[static_cast<size_t>(row)] = ShownPart(std::move(line));
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed);
}

void ListBoxViewModel::Reset(std::vector<std::string> lines) {
  beginResetModel();
  lines_ = std::move(lines);
  for (std::string& line : lines_)
    line = ShownPart(std::move(line));
  endResetModel();
}

ListBox::ListBox(QWidget* parent)
    : QListView(parent),
      pacer_(kFlushIntervalMs, [this] { Flush(); }),
      gui_thread_(std::this_thread::get_id()) {
  setModel(&view_model_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);  // keeps 80,000 lines cheap to lay out
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(this, &QListView::activated, this,
          [this](const QModelIndex& index) { emit lineActivated(index.row()); });
}

ListBox::~ListBox() {
  setModel(nullptr);
}

void ListBox::PushLocked(Op op) {
  // Consecutive appends become one insertion in the widget.
  if (op.kind == Op::kAppend && !pending_.empty() && pending_.back().kind == Op::kAppend) {
    auto& batch = pending_.back().lines;
    batch.insert(batch.end(), std::make_move_iterator(op.lines.begin()),
                 std::make_move_iterator(op.lines.end()));
    return;
  }
  // A reset makes everything before it moot.
  if (op.kind == Op::kReset)
    pending_.clear();
  pending_.push_back(std::move(op));
}

void ListBox::AfterChange() {
  if (std::this_thread::get_id() == gui_thread_) {
    Flush();
    return;
  }
  {
    MutexLock lock(mutex_);
    if (flush_scheduled_ || pending_.empty())
      return;
    flush_scheduled_ = true;
  }
  // Invoked by name so that the queued call carries no data of ours: the lines travel through
  // pending_, under our own lock.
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
  for (auto& op : ops) {
    switch (op.kind) {
      case Op::kAppend:
        view_model_.AppendRows(std::move(op.lines));
        break;
      case Op::kRemove:
        view_model_.RemoveRow(op.index);
        break;
      case Op::kSet:
        view_model_.SetRow(op.index, std::move(op.lines.front()));
        break;
      case Op::kReset:
        view_model_.Reset(std::move(op.lines));
        break;
    }
  }
}

void ListBox::Append(std::string line) {
  std::vector<std::string> one;
  one.push_back(std::move(line));
  AppendMany(std::move(one));
}

void ListBox::AppendMany(std::vector<std::string> lines) {
  if (lines.empty())
    return;
  {
    MutexLock lock(mutex_);
    lines_.insert(lines_.end(), lines.begin(), lines.end());
    PushLocked(Op{Op::kAppend, 0, std::move(lines)});
  }
  AfterChange();
}

void ListBox::Clear() {
  Replace({});
}

void ListBox::Replace(std::vector<std::string> lines) {
  {
    MutexLock lock(mutex_);
    lines_ = lines;
    PushLocked(Op{Op::kReset, 0, std::move(lines)});
  }
  AfterChange();
}

std::vector<std::string> ListBox::TakeAll() {
  std::vector<std::string> taken;
  {
    MutexLock lock(mutex_);
    taken.swap(lines_);
    PushLocked(Op{Op::kReset, 0, {}});
  }
  AfterChange();
  return taken;
}

void ListBox::RemoveAt(int index) {
  {
    MutexLock lock(mutex_);
    if (index < 0 || index >= static_cast<int>(lines_.size()))
      return;
    lines_.erase(lines_.begin() + index);
    PushLocked(Op{Op::kRemove, index, {}});
  }
  AfterChange();
}

void ListBox::SetAt(int index, std::string line) {
  {
    MutexLock lock(mutex_);
    if (index < 0 || index >= static_cast<int>(lines_.size()))
      return;
    lines_[static_cast<size_t>(index)] = line;
    PushLocked(Op{Op::kSet, index, {std::move(line)}});
  }
  AfterChange();
}

int ListBox::Count() const {
  MutexLock lock(mutex_);
  return static_cast<int>(lines_.size());
}

std::vector<std::string> ListBox::Lines() const {
  MutexLock lock(mutex_);
  return lines_;
}

std::optional<std::string> ListBox::LineAt(int index) const {
  MutexLock lock(mutex_);
  if (index < 0 || index >= static_cast<int>(lines_.size()))
    return std::nullopt;
  return lines_[static_cast<size_t>(index)];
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
