/*
 * Passes a page's bytes to the line splitter as they arrive and each line to the harvest rule, so
 * addresses are offered while the page is still being read.
 */
#include "app/cli/page_harvest.h"

#include <optional>

#include "app/servers/harvest.h"
#include "app/servers/page_lines.h"

namespace orvandel::cli {

PageOutcome HarvestPage(PageReader& reader, const std::string& address,
                        const std::function<void(std::string_view address)>& offer) {
  if (!IsFetchableAddress(address))
    return PageOutcome::kNotFound;
  PageLines lines;
  auto harvest = [&](std::string_view line) {
    if (const std::optional<std::string_view> found = HarvestAddress(line))
      offer(*found);
  };
  size_t page_bytes = 0;
  bool limit_reached = false;
  PageReader::Events events;
  events.body = [&](std::string_view bytes) {
    // `page_bytes` never passes the limit, so this cannot wrap. With 10 bytes of room, a chunk of
    // 10 passes whole; one of 11 is cut to 10 and ends the fetch.
    const size_t room = kMaxHarvestedPageBytes - page_bytes;
    limit_reached = bytes.size() > room;
    bytes = bytes.substr(0, limit_reached ? room : bytes.size());
    page_bytes += bytes.size();
    lines.Feed(bytes, harvest);
    return !limit_reached;
  };
  switch (reader.Fetch(address, events)) {
    case PageReader::Outcome::kComplete:
      // Hands over a last line that has no line end.
      lines.Finish(harvest);
      return PageOutcome::kRead;
    case PageReader::Outcome::kFailed:
      return PageOutcome::kNotFound;
    case PageReader::Outcome::kAborted:
      // The line cut off at the limit is dropped, as the finder drops it.
      return limit_reached ? PageOutcome::kRead : PageOutcome::kStopped;
  }
  return PageOutcome::kNotFound;
}

}  // namespace orvandel::cli
