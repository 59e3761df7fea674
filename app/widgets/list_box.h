// A list box whose lines workers may read and change from their own threads.
//
// The lines live once, packed, in a store under the list box's lock; the widget is told of
// changes through a model that holds no lines and reads the few rows it shows from the store.
// The widget is a UniformListView: it lays no row out, so a flush costs the lines in it, not
// the lines in the box, and lines appended below the shown ones repaint only the scroll bar.
// A change made on a worker thread updates the store at once and reaches the widget through one
// queued flush, and flushes are paced at most one per kFlushIntervalMs, so lines that arrive
// faster than the eye are shown in batches rather than one event per line; the first change
// after a quiet spell shows at once. A change made on the GUI thread reaches the widget at once,
// or, while the GUI thread holds the showing (a scan reporting many servers in one go), with the
// others at its end.
// Between a worker's change and its flush the widget may show a changed row's new text early,
// never late. Emptying the box swaps in an empty store; a large old one is freed off the
// calling thread.
//
// Rows are measured for the horizontal bar from the store's bytes under the lock, a table
// look-up per byte, as many at a time as the view asks for.
//
// Reading back (Count, Lines, LineAt) always sees the store, so a worker never touches a widget.
// Selection belongs to the widget: SelectedIndex and Select are GUI-thread only, and see the
// widget after every pending change has been applied.
#pragma once

#include <QAbstractListModel>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/base/background_release.h"
#include "app/base/mutex.h"
#include "app/base/sinks.h"
#include "app/widgets/flush_pacer.h"
#include "app/widgets/line_store.h"
#include "app/widgets/uniform_list_view.h"

namespace orvandel {

class ListBox;

// The rows the widget has been told of, each read from the list box's store when shown. A line
// longer than kShownChars is shown as its first kShownChars characters and "…": laying out a
// line costs time and memory by its length, and a server can send a line of a megabyte (the
// list box's own lines stay whole for the exports). GUI thread only.
class ListBoxViewModel : public QAbstractListModel {
 public:
  static constexpr size_t kShownChars = 4096;

  explicit ListBoxViewModel(const ListBox& box) : box_(box) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void AppendRows(int count);
  void RemoveRow(int row);
  void SetRow(int row);
  void Reset(int rows);

 private:
  const ListBox& box_;  // whose lines are shown; outlives the model
  int rows_ = 0;        // how many rows the widget has been told of
};

// A worker is handed a list box as the LineSink it appends to or the LineSource it reads.
class ListBox : public UniformListView, public LineSink, public LineSource {
  Q_OBJECT

 public:
  // REQUIRES: constructed on the GUI thread.
  explicit ListBox(QWidget* parent = nullptr);
  ~ListBox() override;
  ListBox(const ListBox&) = delete;
  ListBox& operator=(const ListBox&) = delete;

  // ---- any thread ----
  void Append(std::string line) override EXCLUDES(mutex_);
  void AppendMany(std::vector<std::string> lines) override EXCLUDES(mutex_);
  void Clear() EXCLUDES(mutex_);
  // Replaces every line in one step.
  void Replace(std::vector<std::string> lines) EXCLUDES(mutex_);
  // Takes every line out, leaving the box empty, in one step.
  std::vector<std::string> TakeAll() EXCLUDES(mutex_);
  // Out-of-range indexes are ignored.
  void RemoveAt(int index) EXCLUDES(mutex_);
  void SetAt(int index, std::string line) EXCLUDES(mutex_);
  // On the GUI thread, changes made there wait for the last ResumeShowing and reach the widget in
  // one flush; elsewhere these do nothing (a worker's changes are flushed later anyway).
  void HoldShowing() override;
  void ResumeShowing() override EXCLUDES(mutex_);

  int Count() const override EXCLUDES(mutex_);
  std::vector<std::string> Lines() const override EXCLUDES(mutex_);
  std::optional<std::string> LineAt(int index) const override EXCLUDES(mutex_);

  // ---- GUI thread only ----
  // The selected line, or -1 when none is selected.
  int SelectedIndex();
  // Selects line `index`; -1 (or an index out of range) clears the selection.
  void Select(int index);
  // Applies every pending change to the widget now.
  Q_INVOKABLE void Flush();

  // The shortest time between two flushes of worker changes.
  static constexpr int kFlushIntervalMs = kWidgetFlushIntervalMs;

 signals:
  // A line was activated: double click or Enter.
  void lineActivated(int index);

 protected:
  int64_t WidestText(int first, int last, const TextWidths& widths, int64_t floor) const override
      EXCLUDES(mutex_);

 private:
  friend class ListBoxViewModel;

  // A change the widget has not been told of yet; the lines themselves are in the store.
  struct Op {
    enum Kind { kAppend, kRemove, kSet, kReset } kind;
    int count = 0;  // kAppend: lines appended; kRemove, kSet: the row; kReset: the new count
  };

  void PushLocked(Op op) REQUIRES(mutex_);
  // Puts `lines` in place of every line; the old store goes to the releaser.
  void ReplaceStore(std::unique_ptr<LineStore> lines) EXCLUDES(mutex_);
  // Row `row` as the widget shows it, or nothing when the store has no such row (it has
  // changed since the widget was last told).
  std::optional<QString> ShownLine(int row) const EXCLUDES(mutex_);
  // The bytes of a line that the widget shows; an ellipsis follows them when the line is cut.
  struct Shown {
    std::string_view bytes;  // the line, or as much of it as is shown
    bool cut = false;        // the line is longer than that
  };
  static Shown ShownPart(std::string_view line);
  void AfterChange() EXCLUDES(mutex_);  // shows pending changes now or schedules a flush
  // GUI thread: a worker's queued request; flushes now or when the interval has passed.
  Q_INVOKABLE void PacedFlush();

  ListBoxViewModel view_model_;       // what the widget has been told of
  FlushPacer pacer_;                  // paces the flushes of worker changes. GUI thread only
  const std::thread::id gui_thread_;  // the thread that may touch the widget
  // Innermost: the list box takes no other lock while it holds this one.
  mutable Mutex mutex_;
  std::unique_ptr<LineStore> lines_ GUARDED_BY(mutex_);  // the lines; never null
  std::deque<Op> pending_ GUARDED_BY(mutex_);            // changes not yet shown by the widget
  bool flush_scheduled_ GUARDED_BY(mutex_) = false;      // a queued Flush is on its way
  int holds_ = 0;  // HoldShowing calls not yet resumed, on the GUI thread. GUI thread only
  BackgroundRelease releaser_;  // frees emptied stores of many lines off the calling thread
};

}  // namespace orvandel
