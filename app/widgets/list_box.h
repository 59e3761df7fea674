// A list box: a view over a list's lines (ListLines), which workers may read and change from
// their own threads. A list's owner keeps the lines and hands them to the list box that shows
// them; a list box made without lines keeps its own.
//
// The widget is told of changes through a model that holds no lines and reads the few rows it
// shows from the lines. The widget is a UniformListView: it lays no row out, so a flush costs the
// lines in it, not the lines in the list, and lines appended below the shown ones repaint only
// the scroll bar. A change made on a worker thread updates the lines at once and reaches the
// widget through one queued flush, and flushes are paced at most one per kFlushIntervalMs, so
// lines that arrive faster than the eye are shown in batches rather than one event per line;
// the first change after a quiet spell shows at once. A change made on the GUI thread reaches
// the widget at once, or, while the GUI thread holds the showing (a scan reporting many servers
// in one go), with the others at its end.
// Between a worker's change and its flush the widget may show a changed row's new text early,
// never late.
//
// Rows are measured for the horizontal bar from the lines' bytes under their lock, a table
// look-up per byte, as many at a time as the view asks for.
//
// Reading back (Count, Lines, LineAt) always sees the lines, so a worker never touches a widget.
// Selection belongs to the widget: SelectedIndex and Select are GUI-thread only, and see the
// widget after every pending change has been applied.
#pragma once

#include <QAbstractListModel>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/sinks.h"
#include "app/widgets/flush_pacer.h"
#include "app/widgets/list_lines.h"
#include "app/widgets/uniform_list_view.h"

namespace orvandel {

class ListBox;

// The rows the widget has been told of, each read from the list box's lines when shown. A line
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

// A worker is handed a list box (or the lines it shows) as the LineSink it appends to or the
// LineSource it reads; the list box passes each of these on to its lines.
class ListBox : public UniformListView, public LineSink, public LineSource {
  Q_OBJECT

 public:
  // A list box with lines of its own. REQUIRES: constructed on the GUI thread.
  explicit ListBox(QWidget* parent = nullptr);
  // A list box showing `lines`, as they are now and as they change. REQUIRES: constructed on the
  // GUI thread; `lines` outlives the list box and is shown by no other.
  explicit ListBox(ListLines& lines, QWidget* parent = nullptr);
  ~ListBox() override;
  ListBox(const ListBox&) = delete;
  ListBox& operator=(const ListBox&) = delete;

  // The lines shown. Any thread.
  ListLines& lines() { return lines_; }
  const ListLines& lines() const { return lines_; }

  // ---- any thread ----
  void Append(std::string line) override { lines_.Append(std::move(line)); }
  void AppendMany(std::vector<std::string> lines) override { lines_.AppendMany(std::move(lines)); }
  void Clear() { lines_.Clear(); }
  // Replaces every line in one step.
  void Replace(std::vector<std::string> lines) { lines_.Replace(std::move(lines)); }
  // Takes every line out, leaving the box empty, in one step.
  std::vector<std::string> TakeAll() { return lines_.TakeAll(); }
  // Out-of-range indexes are ignored.
  void RemoveAt(int index) { lines_.RemoveAt(index); }
  void SetAt(int index, std::string line) { lines_.SetAt(index, std::move(line)); }
  // On the GUI thread, changes made there wait for the last ResumeShowing and reach the widget in
  // one flush; elsewhere these do nothing (a worker's changes are flushed later anyway).
  void HoldShowing() override { lines_.HoldShowing(); }
  void ResumeShowing() override { lines_.ResumeShowing(); }

  int Count() const override { return lines_.Count(); }
  std::vector<std::string> Lines() const override { return lines_.Lines(); }
  std::optional<std::string> LineAt(int index) const override { return lines_.LineAt(index); }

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
  int64_t WidestText(int first, int last, const TextWidths& widths, int64_t floor) const override;

 private:
  friend class ListBoxViewModel;
  class Watcher;

  // `given`, or else `own`, are the lines shown.
  ListBox(std::unique_ptr<ListLines> own, ListLines* given, QWidget* parent);

  // Row `row` as the widget shows it, or nothing when the lines have no such row (they have
  // changed since the widget was last told).
  std::optional<QString> ShownLine(int row) const;
  // The bytes of a line that the widget shows; an ellipsis follows them when the line is cut.
  struct Shown {
    std::string_view bytes;  // the line, or as much of it as is shown
    bool cut = false;        // the line is longer than that
  };
  static Shown ShownPart(std::string_view line);
  // GUI thread: a change made there shows now, unless the showing is held.
  void ChangedOnGuiThread();
  // GUI thread: a worker's queued request; flushes now or when the interval has passed.
  Q_INVOKABLE void PacedFlush();

  std::unique_ptr<ListLines> own_lines_;  // the lines when none were given; else null
  ListLines& lines_;                      // the lines shown
  ListBoxViewModel view_model_;           // what the widget has been told of
  FlushPacer pacer_;                      // paces the flushes of worker changes. GUI thread only
  std::shared_ptr<Watcher> watcher_;      // what the lines tell of their changes
  int holds_ = 0;  // HoldShowing calls not yet resumed, on the GUI thread. GUI thread only
};

}  // namespace orvandel
