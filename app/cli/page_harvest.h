// Harvesting one web page for server addresses, read as the window's finder reads its page:
// the harvest rule on each line (app/servers/harvest.h), lines beyond the line limit skipped,
// at most kMaxHarvestedPageBytes of body.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/servers/page_reader.h"

namespace orvandel::cli {

// The most body bytes read of one page: the window's finder's limit (kMaxPageBytes), which is
// declared with the finder's window part; a test holds the two equal until it moves to the core.
inline constexpr size_t kMaxHarvestedPageBytes = size_t{256} << 20;

enum class PageOutcome {
  kRead,      // the page was read (to its end or to the byte limit)
  kNotFound,  // not fetchable, or it could not be fetched or broke off ("Not found")
  kStopped,   // the reader was aborted
};

// Fetches `address` with `reader` and hands each address a line offers to `offer`, in page
// order, on the calling thread.
PageOutcome HarvestPage(PageReader& reader, const std::string& address,
                        const std::function<void(std::string_view address)>& offer);

}  // namespace orvandel::cli
