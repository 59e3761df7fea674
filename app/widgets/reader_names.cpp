#include "app/widgets/reader_names.h"

#include "app/widgets/sync_label.h"

namespace orvandel {

void NameByCaption(QLabel& caption, QWidget& control) {
  caption.setBuddy(&control);
  control.setAccessibleName(caption.text().trimmed());
}

void NameStatusLabel(SyncLabel& label, const QString& purpose) {
  label.setAccessibleName(purpose);
}

}  // namespace orvandel
