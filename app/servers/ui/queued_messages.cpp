#include "app/servers/ui/queued_messages.h"

#include <QMetaObject>

#include <utility>

namespace orvandel {

QueuedMessages::QueuedMessages(Interaction& interaction) : interaction_(interaction) {
  timer_.setSingleShot(true);
  timer_.setInterval(0);
  QObject::connect(&timer_, &QTimer::timeout, [this] { ShowQueued(); });
}

void QueuedMessages::Append(std::string line) {
  AppendMany({std::move(line)});
}

void QueuedMessages::AppendMany(std::vector<std::string> lines) {
  MutexLock lock(mutex_);
  for (std::string& line : lines)
    queued_.push_back(std::move(line));
  if (posted_)
    return;
  posted_ = true;
  QMetaObject::invokeMethod(&timer_, "start", Qt::QueuedConnection);
}

void QueuedMessages::ShowQueued() {
  std::vector<std::string> shown;
  {
    MutexLock lock(mutex_);
    shown.swap(queued_);
    posted_ = false;
  }
  for (const std::string& text : shown)
    interaction_.ShowMessage(text);
}

}  // namespace orvandel
