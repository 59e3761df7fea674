// Where the window's own accessibility events go: to Qt, which hands them to a screen reader
// while one is active (QAccessible::isActive()), or, for tests, to a handler instead. A platform
// without a reader (offscreen) never turns accessibility on, so without the handler a test could
// not see what a reader would be told. GUI thread only.
#pragma once

#include <QAccessible>

namespace orvandel {

// Whether an event would reach anyone: a reader is active or a handler is set. Events cost
// nothing to skip when neither is.
bool ReaderEventsWanted();

// Sends `event` to the handler when one is set, else to Qt.
void SendReaderEvent(QAccessibleEvent& event);

// Sends every event of the window's own to `handler` instead of Qt, reader or not; nullptr sends
// them to Qt again. For tests.
void RouteReaderEventsTo(QAccessible::UpdateHandler handler);

}  // namespace orvandel
