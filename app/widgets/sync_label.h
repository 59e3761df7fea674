// A label whose text workers may set from their own threads. The text is kept under a lock and
// reaches the widget through a queued call on the GUI thread, paced as a list box's lines are:
// the first text after a quiet spell at once, later ones at most one per
// kFlushIntervalMs, always the latest. A text set on the GUI thread shows at once. A screen
// reader sees a status bar named by the label's purpose and text, and is told when the text
// shown changes (status_label_accessibility.h).
#pragma once

#include <QLabel>

#include <string>
#include <thread>

#include "app/base/mutex.h"
#include "app/base/sinks.h"
#include "app/widgets/flush_pacer.h"

namespace orvandel {

// A worker is handed a label as the StatusSink it writes.
class SyncLabel : public QLabel, public StatusSink {
  Q_OBJECT

 public:
  // REQUIRES: constructed on the GUI thread.
  explicit SyncLabel(QWidget* parent = nullptr);
  SyncLabel(const SyncLabel&) = delete;
  SyncLabel& operator=(const SyncLabel&) = delete;

  // Any thread.
  void SetText(std::string text) override EXCLUDES(mutex_);
  std::string Text() const EXCLUDES(mutex_);

  // GUI thread: shows the latest text now.
  Q_INVOKABLE void Flush();

  // The shortest time between two texts a worker's changes show.
  static constexpr int kFlushIntervalMs = kWidgetFlushIntervalMs;

 signals:
  // Every text given to SetText, in order, on the thread that set it, before the widget shows
  // it: the widget shows only the latest of texts set in quick succession.
  void TextSet(const std::string& text);

 private:
  // GUI thread: a worker's queued request; flushes now or when the interval has passed.
  Q_INVOKABLE void PacedFlush();

  FlushPacer pacer_;                     // paces the texts of workers. GUI thread only
  const std::thread::id gui_thread_;     // the thread that may touch the widget
  mutable Mutex mutex_;                  // innermost: nothing else is taken while it is held
  std::string text_ GUARDED_BY(mutex_);  // the latest text, shown or about to be
  bool flush_scheduled_ GUARDED_BY(mutex_) = false;  // a queued Flush is on its way
};

}  // namespace orvandel
