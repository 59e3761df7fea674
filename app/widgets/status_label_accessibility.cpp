/*
 * Gives status labels a screen reader interface through Qt's accessibility factory hook. The
 * factory builds an interface for a SyncLabel and returns null for other objects, so Qt goes on
 * looking elsewhere for theirs. The interface computes the name from the label each time it is
 * asked, so no copy has to be kept in step, and a change of text needs no more than a NameChanged
 * event.
 */
#include "app/widgets/status_label_accessibility.h"

#include <QAccessibleWidget>

#include "app/widgets/reader_events.h"
#include "app/widgets/sync_label.h"

namespace orvandel {

namespace {

// A status label: a status bar whose name carries its text.
class StatusLabelAccessible : public QAccessibleWidget {
 public:
  explicit StatusLabelAccessible(SyncLabel& label)
      : QAccessibleWidget(&label, QAccessible::StatusBar) {}
  StatusLabelAccessible(const StatusLabelAccessible&) = delete;
  StatusLabelAccessible& operator=(const StatusLabelAccessible&) = delete;

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name)
      return StatusLabelName(*static_cast<const QLabel*>(widget()));
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
  }
};

QAccessibleInterface* StatusLabelFactory(const QString&, QObject* object) {
  auto* label = qobject_cast<SyncLabel*>(object);
  if (label == nullptr)
    return nullptr;
  // Qt owns the interface the factory hands it and deletes it when the label goes.
  return new StatusLabelAccessible(*label);
}

}  // namespace

void InstallStatusLabelAccessibility() {
  // A function-local static is initialised once, so the call each label's constructor makes
  // installs no second factory.
  static const bool installed = (QAccessible::installFactory(&StatusLabelFactory), true);
  (void)installed;
}

QString StatusLabelName(const QLabel& label) {
  const QString purpose = label.accessibleName();
  const QString text = label.text();
  if (text.isEmpty())
    return purpose;
  if (purpose.isEmpty())
    return text;
  return purpose + ": " + text;
}

void NotifyStatusChanged(SyncLabel& label) {
  if (!ReaderEventsWanted())
    return;
  QAccessibleEvent event(&label, QAccessible::NameChanged);
  SendReaderEvent(event);
}

}  // namespace orvandel
