// What a screen reader calls the window's controls: a field or a list is named by the caption
// above or beside it (and the caption says it labels that control), a status label by what it
// tells of, followed by what it tells now. GUI thread only.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

namespace orvandel {

class SyncLabel;

// `control` is named by `caption`'s text (without its surrounding blanks), and `caption` labels
// it for a reader (Qt's buddy: the caption has no '&', so nothing on screen changes).
void NameByCaption(QLabel& caption, QWidget& control);

// `label` tells of `purpose` ("Finder status"): a reader reads "Finder status: Found 3 servers",
// or the purpose alone while the label is empty, and is told each time its text changes.
void NameStatusLabel(SyncLabel& label, const QString& purpose);

}  // namespace orvandel
