#include "app/widgets/list_lines.h"

#include <utility>

namespace orvandel {

namespace {

// An emptied store of at least this many lines is freed off the thread that emptied it.
constexpr size_t kReleaseInBackgroundLines = 1 << 16;

}  // namespace

ListLines::ListLines() : lines_(std::make_unique<LineStore>()) {}

ListLines::~ListLines() = default;

void ListLines::RecordLocked(LinesChange change) {
  if (!watcher_)
    return;
  // Consecutive appends become one insertion in the view.
  if (change.kind == LinesChange::kAppend && !changes_.empty() &&
      changes_.back().kind == LinesChange::kAppend) {
    changes_.back().count += change.count;
    return;
  }
  // A reset makes everything before it moot.
  if (change.kind == LinesChange::kReset)
    changes_.clear();
  changes_.push_back(change);
}

void ListLines::Tell(const std::shared_ptr<LinesWatcher>& watcher) {
  if (watcher)
    watcher->LinesChanged();
}

std::shared_ptr<LinesWatcher> ListLines::WatcherNow() const {
  MutexLock lock(mutex_);
  return watcher_;
}

void ListLines::Append(std::string line) {
  std::shared_ptr<LinesWatcher> watcher;
  {
    MutexLock lock(mutex_);
    lines_->Append(line);
    RecordLocked({LinesChange::kAppend, 1});
    watcher = watcher_;
  }
  Tell(watcher);
}

void ListLines::AppendMany(std::vector<std::string> lines) {
  if (lines.empty())
    return;
  std::shared_ptr<LinesWatcher> watcher;
  {
    MutexLock lock(mutex_);
    for (const std::string& line : lines)
      lines_->Append(line);
    RecordLocked({LinesChange::kAppend, static_cast<int>(lines.size())});
    watcher = watcher_;
  }
  Tell(watcher);
}

void ListLines::Clear() {
  Release(SwapStore(std::make_unique<LineStore>()));
}

void ListLines::Replace(std::vector<std::string> lines) {
  auto store = std::make_unique<LineStore>();
  for (const std::string& line : lines)
    store->Append(line);
  Release(SwapStore(std::move(store)));
}

std::vector<std::string> ListLines::TakeAll() {
  return SwapStore(std::make_unique<LineStore>())->Lines();
}

std::unique_ptr<LineStore> ListLines::SwapStore(std::unique_ptr<LineStore> lines) {
  std::unique_ptr<LineStore> old;
  std::shared_ptr<LinesWatcher> watcher;
  {
    MutexLock lock(mutex_);
    const int count = static_cast<int>(lines->size());
    old = std::exchange(lines_, std::move(lines));
    RecordLocked({LinesChange::kReset, count});
    watcher = watcher_;
  }
  Tell(watcher);
  return old;
}

void ListLines::Release(std::unique_ptr<LineStore> old) {
  if (old->size() >= kReleaseInBackgroundLines)
    releaser_.Release(std::move(old));
}

void ListLines::RemoveAt(int index) {
  std::shared_ptr<LinesWatcher> watcher;
  {
    MutexLock lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= lines_->size())
      return;
    lines_->Remove(static_cast<size_t>(index));
    RecordLocked({LinesChange::kRemove, index});
    watcher = watcher_;
  }
  Tell(watcher);
}

void ListLines::SetAt(int index, std::string line) {
  std::shared_ptr<LinesWatcher> watcher;
  {
    MutexLock lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= lines_->size())
      return;
    lines_->Set(static_cast<size_t>(index), line);
    RecordLocked({LinesChange::kSet, index});
    watcher = watcher_;
  }
  Tell(watcher);
}

void ListLines::HoldShowing() {
  if (std::shared_ptr<LinesWatcher> watcher = WatcherNow())
    watcher->HoldShowing();
}

void ListLines::ResumeShowing() {
  if (std::shared_ptr<LinesWatcher> watcher = WatcherNow())
    watcher->ResumeShowing();
}

int ListLines::Count() const {
  MutexLock lock(mutex_);
  return static_cast<int>(lines_->size());
}

std::vector<std::string> ListLines::Lines() const {
  MutexLock lock(mutex_);
  return lines_->Lines();
}

std::optional<std::string> ListLines::LineAt(int index) const {
  MutexLock lock(mutex_);
  if (index < 0 || static_cast<size_t>(index) >= lines_->size())
    return std::nullopt;
  return std::string(lines_->At(static_cast<size_t>(index)));
}

void ListLines::Watch(std::shared_ptr<LinesWatcher> watcher) {
  MutexLock lock(mutex_);
  watcher_ = std::move(watcher);
  changes_.clear();
  if (watcher_)
    changes_.push_back({LinesChange::kReset, static_cast<int>(lines_->size())});
}

std::deque<LinesChange> ListLines::TakeChanges() {
  MutexLock lock(mutex_);
  return std::exchange(changes_, {});
}

}  // namespace orvandel
