#include "app/servers/page_harvest.h"

#include <optional>

#include "app/servers/harvest.h"
#include "app/servers/page_lines.h"

namespace orvandel {

PageHarvest HarvestPage(PageReader& reader, const std::string& address,
                        const PageHarvestEvents& events) {
  const auto not_found = [&](const std::string& reason) {
    if (events.failed)
      events.failed(reason);
    return PageHarvest::kNotFound;
  };
  if (!IsFetchableAddress(address))
    return not_found(kNotFetchableText);
  PageLines lines;
  auto harvest = [&](std::string_view line) {
    if (const std::optional<std::string> found = HarvestEntry(line))
      events.offer(*found);
  };
  size_t page_bytes = 0;
  bool limit_reached = false;
  PageReader::Events reader_events;
  reader_events.opened = events.opened;
  reader_events.body = [&](std::string_view bytes) {
    const size_t room = kMaxPageBytes - page_bytes;
    limit_reached = bytes.size() > room;
    bytes = bytes.substr(0, room);
    page_bytes += bytes.size();
    lines.Feed(bytes, harvest);
    return !limit_reached && (!events.go_on || events.go_on());
  };
  if (events.fetching)
    events.fetching();
  switch (reader.Fetch(address, reader_events)) {
    case PageReader::Outcome::kComplete:
      lines.Finish(harvest);
      return PageHarvest::kRead;
    case PageReader::Outcome::kFailed:
      return not_found(reader.failure());
    case PageReader::Outcome::kAborted:
      // The line cut off at the limit is dropped, as one cut off by a read failure is.
      return limit_reached ? PageHarvest::kRead : PageHarvest::kStopped;
  }
  return PageHarvest::kNotFound;
}

}  // namespace orvandel
