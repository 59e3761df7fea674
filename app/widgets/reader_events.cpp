#include "app/widgets/reader_events.h"

namespace orvandel {

namespace {

// Where events go instead of to Qt, reader or not; nullptr: to Qt. GUI thread only.
QAccessible::UpdateHandler event_route = nullptr;

}  // namespace

bool ReaderEventsWanted() {
  return event_route != nullptr || QAccessible::isActive();
}

void SendReaderEvent(QAccessibleEvent& event) {
  if (event_route != nullptr)
    event_route(&event);
  else
    QAccessible::updateAccessibility(&event);
}

void RouteReaderEventsTo(QAccessible::UpdateHandler handler) {
  event_route = handler;
}

}  // namespace orvandel
