// Harvesting one web page for server addresses: the harvest rule (harvest.h) on each of its
// lines, in page order. The window's finder and the command-line harvest both read pages so.
//
// Hostile pages stay bounded: a line longer than the program's line limit offers nothing and is
// never held whole, and after kMaxPageBytes of (decoded) body the page counts as ended there,
// with what its ended lines offered (the line the limit cuts is dropped).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/servers/page_reader.h"

namespace orvandel {

// The most body bytes, after any content decoding, read of one page.
inline constexpr size_t kMaxPageBytes = size_t{256} << 20;

enum class PageHarvest {
  kRead,      // the page was read, to its end or to kMaxPageBytes
  kNotFound,  // the address is not fetchable, or the page could not be fetched or broke off
  kStopped,   // go_on said no, or the reader was aborted
};

// What HarvestPage tells its caller, all on the calling thread. Any of them but `offer` may be
// empty.
struct PageHarvestEvents {
  std::function<void()> fetching;                       // the transfer is about to start
  std::function<void()> opened;                         // the server answered
  std::function<void(std::string_view address)> offer;  // each address a line offers
  std::function<bool()> go_on;                          // looked at after each piece of body
  // Before kNotFound is returned: why (PageReader::failure()), for a richer message.
  std::function<void(const std::string& reason)> failed;
};

// Fetches `address` with `reader` and harvests its lines. An address that is not fetchable is
// not fetched (nor announced by `fetching`).
PageHarvest HarvestPage(PageReader& reader, const std::string& address,
                        const PageHarvestEvents& events);

}  // namespace orvandel
