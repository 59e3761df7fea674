#include "app/widgets/flush_pacer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orvandel {

namespace {

// What the pacers of the GUI thread share: every list box and label that owes a flush waits for
// the same moment, and all of them flush in the same event-loop turn, so the window repaints
// once for all of them rather than once for each.
struct SharedPace {
  QElapsedTimer last_flush;          // when the last paced flush ran; invalid before the first
  std::vector<FlushPacer*> waiting;  // the pacers that owe a flush, in the order they asked
};

SharedPace& Shared() {
  static SharedPace pace;  // GUI thread only
  return pace;
}

}  // namespace

FlushPacer::FlushPacer(int interval_ms, std::function<void()> flush)
    : interval_ms_(interval_ms), flush_(std::move(flush)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);  // never early: flushes stay the interval apart
  QObject::connect(&timer_, &QTimer::timeout, [] { FlushEveryWaiting(); });
}

FlushPacer::~FlushPacer() {
  StopWaiting();
}

void FlushPacer::Request() {
  SharedPace& shared = Shared();
  const qint64 since = shared.last_flush.isValid() ? shared.last_flush.elapsed() : interval_ms_;
  if (std::find(shared.waiting.begin(), shared.waiting.end(), this) == shared.waiting.end())
    shared.waiting.push_back(this);
  if (since >= interval_ms_)
    FlushEveryWaiting();
  else if (!timer_.isActive())
    timer_.start(static_cast<int>(interval_ms_ - since));
}

void FlushPacer::Cancel() {
  StopWaiting();
}

void FlushPacer::StopWaiting() {
  timer_.stop();
  auto& waiting = Shared().waiting;
  waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
}

void FlushPacer::FlushEveryWaiting() {
  SharedPace& shared = Shared();
  shared.last_flush.start();
  const std::vector<FlushPacer*> due = std::exchange(shared.waiting, {});
  for (FlushPacer* pacer : due) {
    pacer->timer_.stop();
    pacer->flush_();
  }
}

}  // namespace orvandel
