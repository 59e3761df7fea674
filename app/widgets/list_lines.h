// The lines of a list, kept apart from any widget: workers append, replace and take them from
// their own threads, exports read them, and a list box shows them. No toolkit: a list's owner
// keeps its lines here whether a window shows them or not.
//
// The lines live once, packed (LineStore), under one lock. A view watches the lines: it is told
// after each change, on the thread that made it and outside the lock, and takes the changes it
// has not shown yet (TakeChanges) when it catches up; while nobody watches, no change is kept.
// Emptying the lines swaps in an empty store; a large old one is freed off the calling thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/base/background_release.h"
#include "app/base/mutex.h"
#include "app/base/sinks.h"
#include "app/widgets/line_store.h"

namespace orvandel {

// What a view of the lines is told.
class LinesWatcher {
 public:
  virtual ~LinesWatcher() = default;
  // The lines changed; called on the changing thread, with no lock of the lines held.
  virtual void LinesChanged() = 0;
  // The sink's HoldShowing and ResumeShowing, passed on to the view.
  virtual void HoldShowing() {}
  virtual void ResumeShowing() {}
};

// A change a watcher has not been told of yet; the lines themselves are in the store.
struct LinesChange {
  enum Kind { kAppend, kRemove, kSet, kReset } kind;
  int count = 0;  // kAppend: lines appended; kRemove, kSet: the row; kReset: the new count

  bool operator==(const LinesChange&) const = default;
};

// Any thread may call every method.
class ListLines : public LineSink, public LineSource {
 public:
  ListLines();
  ~ListLines() override;
  ListLines(const ListLines&) = delete;
  ListLines& operator=(const ListLines&) = delete;

  void Append(std::string line) override EXCLUDES(mutex_);
  void AppendMany(std::vector<std::string> lines) override EXCLUDES(mutex_);
  void Clear() EXCLUDES(mutex_);
  // Replaces every line in one step.
  void Replace(std::vector<std::string> lines) EXCLUDES(mutex_);
  // Takes every line out, leaving the list empty, in one step.
  std::vector<std::string> TakeAll() EXCLUDES(mutex_);
  // Out-of-range indexes are ignored.
  void RemoveAt(int index) EXCLUDES(mutex_);
  void SetAt(int index, std::string line) EXCLUDES(mutex_);
  // Passed on to the watcher, which decides what holding means for its thread.
  void HoldShowing() override EXCLUDES(mutex_);
  void ResumeShowing() override EXCLUDES(mutex_);

  int Count() const override EXCLUDES(mutex_);
  std::vector<std::string> Lines() const override EXCLUDES(mutex_);
  std::optional<std::string> LineAt(int index) const override EXCLUDES(mutex_);

  // ---- for the view ----
  // From now on `watcher` is told of changes (nullptr: nobody is); its first change to take is
  // a reset to the lines there are now. A watcher being told when it is replaced is told to the
  // end: it is kept alive by the call.
  void Watch(std::shared_ptr<LinesWatcher> watcher) EXCLUDES(mutex_);
  // The changes since the last call, oldest first; consecutive appends come as one.
  std::deque<LinesChange> TakeChanges() EXCLUDES(mutex_);
  // Returns `read(lines)` with the packed lines under the lock; `read` takes no other lock and
  // keeps no view of a line past its return.
  template <typename Read>
  auto ReadLocked(Read&& read) const EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    return std::forward<Read>(read)(static_cast<const LineStore&>(*lines_));
  }

 private:
  void RecordLocked(LinesChange change) REQUIRES(mutex_);
  // Tells the watcher (`watcher`, taken under the lock) of a change made.
  static void Tell(const std::shared_ptr<LinesWatcher>& watcher);
  // Puts `lines` in place of every line and returns the old store.
  std::unique_ptr<LineStore> SwapStore(std::unique_ptr<LineStore> lines) EXCLUDES(mutex_);
  // Frees `old` here, or off this thread when it is large.
  void Release(std::unique_ptr<LineStore> old);
  std::shared_ptr<LinesWatcher> WatcherNow() const EXCLUDES(mutex_);

  // Innermost: nothing else is taken while it is held.
  mutable Mutex mutex_;
  std::unique_ptr<LineStore> lines_ GUARDED_BY(mutex_);       // the lines; never null
  std::shared_ptr<LinesWatcher> watcher_ GUARDED_BY(mutex_);  // told of changes, or none
  std::deque<LinesChange> changes_ GUARDED_BY(mutex_);        // not yet taken by the watcher
  BackgroundRelease releaser_;  // frees emptied stores of many lines off the calling thread
};

}  // namespace orvandel
