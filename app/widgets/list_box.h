// A list box whose lines workers may read and change from their own threads.
//
// The lines live in a thread-safe model; the widget shows a copy that only the GUI thread
// touches. A change made on a worker thread updates the model at once and reaches the widget
// through one queued flush, and flushes are paced at most one per kFlushIntervalMs, so lines
// that arrive faster than the eye are shown in batches rather than one event per line; the
// first change after a quiet spell shows at once. A change made on the GUI thread reaches the
// widget at once.
//
// Reading back (Count, Lines, LineAt) always sees the model, so a worker never touches a widget.
// Selection belongs to the widget: SelectedIndex and Select are GUI-thread only, and see the
// widget after every pending change has been applied.
#pragma once

#include <QAbstractListModel>
#include <QListView>

#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/base/mutex.h"
#include "app/base/sinks.h"
#include "app/widgets/flush_pacer.h"

namespace orvandel {

// The GUI thread's copy of the lines, shown by the view. A line longer than kShownChars is
// shown as its first kShownChars characters and "…": laying out a line costs time and memory
// by its length, and a server can send a line of a megabyte. The copy keeps only what it shows
// (the list box's own lines stay whole for the exports).
class ListBoxViewModel : public QAbstractListModel {
 public:
  static constexpr size_t kShownChars = 4096;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void AppendRows(std::vector<std::string> lines);
  void RemoveRow(int row);
  void SetRow(int row, std::string line);
  void Reset(std::vector<std::string> lines);

 private:
  // A line cut to what is shown: a longer line keeps one character more, which marks the cut.
  static std::string ShownPart(std::string line);

  std::vector<std::string> lines_;  // what the view shows, each cut by ShownPart
};

// A worker is handed a list box as the LineSink it appends to or the LineSource it reads.
class ListBox : public QListView, public LineSink, public LineSource {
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

 private:
  struct Op {
    enum Kind { kAppend, kRemove, kSet, kReset } kind;
    int index = 0;
    std::vector<std::string> lines;  // appended lines, the set line, or the new content
  };

  void PushLocked(Op op) REQUIRES(mutex_);
  void AfterChange() EXCLUDES(mutex_);  // shows pending changes now or schedules a flush
  // GUI thread: a worker's queued request; flushes now or when the interval has passed.
  Q_INVOKABLE void PacedFlush();

  ListBoxViewModel view_model_;       // GUI-thread copy shown by the widget
  FlushPacer pacer_;                  // paces the flushes of worker changes. GUI thread only
  const std::thread::id gui_thread_;  // the thread that may touch the widget
  // Innermost: the list box takes no other lock while it holds this one.
  mutable Mutex mutex_;
  std::vector<std::string> lines_ GUARDED_BY(mutex_);  // the authoritative lines
  std::deque<Op> pending_ GUARDED_BY(mutex_);          // changes not yet shown by the widget
  bool flush_scheduled_ GUARDED_BY(mutex_) = false;    // a queued Flush is on its way
};

}  // namespace orvandel
