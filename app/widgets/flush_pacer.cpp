#include "app/widgets/flush_pacer.h"

#include <utility>

namespace orvandel {

FlushPacer::FlushPacer(int interval_ms, std::function<void()> flush)
    : interval_ms_(interval_ms), flush_(std::move(flush)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);  // never early: flushes stay the interval apart
  QObject::connect(&timer_, &QTimer::timeout, [this] { FlushNow(); });
}

void FlushPacer::Request() {
  const qint64 since = last_flush_.isValid() ? last_flush_.elapsed() : interval_ms_;
  if (since >= interval_ms_)
    FlushNow();
  else if (!timer_.isActive())
    timer_.start(static_cast<int>(interval_ms_ - since));
}

void FlushPacer::FlushNow() {
  last_flush_.start();
  flush_();
}

}  // namespace orvandel
