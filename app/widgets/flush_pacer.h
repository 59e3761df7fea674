// Pacing a widget's catching up with its workers: a widget that shows what worker threads write
// flushes at most once per interval, so changes that arrive faster than the eye cost one repaint
// per interval rather than one per change; the first change after a quiet spell shows at once.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace orvandel {

// The shortest time between two paced flushes of a list box or a label.
inline constexpr int kWidgetFlushIntervalMs = 15;

// GUI thread only. The pacers of the thread share one clock: all that owe a flush when the
// interval has passed flush together, in one event-loop turn, so the window repaints once for
// every list box and label that changed rather than once for each.
class FlushPacer {
 public:
  // `flush` shows every waiting change; it is called on the GUI thread, never from Request's
  // caller's stack after the pacer is gone.
  FlushPacer(int interval_ms, std::function<void()> flush);
  ~FlushPacer();
  FlushPacer(const FlushPacer&) = delete;
  FlushPacer& operator=(const FlushPacer&) = delete;

  // A worker's change waits: flushes now (with every other pacer waiting) when the interval
  // since the last paced flush has passed, otherwise once it has.
  void Request();
  // The widget caught up by other means (a change made on the GUI thread): no flush is owed.
  void Cancel();

 private:
  void StopWaiting();
  static void FlushEveryWaiting();

  const int interval_ms_;        // the shortest time between two paced flushes
  std::function<void()> flush_;  // what a flush does
  QTimer timer_;                 // when the flush owed is due
};

}  // namespace orvandel
