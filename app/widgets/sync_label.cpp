/*
 * Carries text from any thread to the widget. SetText stores it under the lock; a worker's call
 * then queues PacedFlush on the GUI thread, where the pacer decides when Flush runs. Flush reads
 * whatever text is latest, so texts set in between collapse into one.
 */
#include "app/widgets/sync_label.h"

#include <QMetaObject>

#include "app/widgets/latin1.h"
#include "app/widgets/status_label_accessibility.h"

namespace orvandel {

SyncLabel::SyncLabel(QWidget* parent)
    : QLabel(parent),
      pacer_(kFlushIntervalMs, [this] { Flush(); }),
      gui_thread_(std::this_thread::get_id()) {
  setTextFormat(Qt::PlainText);
  InstallStatusLabelAccessibility();
}

void SyncLabel::SetText(std::string text) {
  emit TextSet(text);
  {
    MutexLock lock(mutex_);
    text_ = std::move(text);
    if (std::this_thread::get_id() != gui_thread_) {
      if (flush_scheduled_)
        return;
      flush_scheduled_ = true;
    }
  }
  if (std::this_thread::get_id() == gui_thread_) {
    Flush();
  } else {
    QMetaObject::invokeMethod(this, "PacedFlush", Qt::QueuedConnection);
  }
}

std::string SyncLabel::Text() const {
  MutexLock lock(mutex_);
  return text_;
}

void SyncLabel::PacedFlush() {
  pacer_.Request();
}

void SyncLabel::Flush() {
  pacer_.Cancel();
  QString shown;
  {
    MutexLock lock(mutex_);
    // Cleared under the same lock as the read: a worker's text stored after this queues a new
    // request, so it is not left unshown.
    flush_scheduled_ = false;
    shown = ToDisplay(text_);
  }
  if (shown == text())
    return;
  setText(shown);
  NotifyStatusChanged(*this);
}

}  // namespace orvandel
