// What a screen reader sees of a SyncLabel, a status label: a status bar named by its purpose
// and its text ("Scan status: Stopped "), its purpose alone while it is empty, and an event each
// time the text shown changes. GUI thread only.
#pragma once

#include <QLabel>
#include <QString>

namespace orvandel {

class SyncLabel;

// Installs, once per process, the factory that gives every SyncLabel its interface.
void InstallStatusLabelAccessibility();

// The name a reader reads for `label`: its accessible name (the purpose) and its text.
QString StatusLabelName(const QLabel& label);

// The text `label` shows has changed: a reader is told its name changed.
void NotifyStatusChanged(SyncLabel& label);

}  // namespace orvandel
