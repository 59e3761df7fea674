// Which server entries can name a host at all, so that an entry holding a byte no host name or
// address holds (a NUL, a control byte, a blank, a slash ...) is never handed to a name lookup,
// which would read only the part before a NUL, or treat "*" as the local host.
#pragma once

#include <string_view>

namespace orvandel {

// Whether `entry` could be a host name or an IP address literal: not empty, and every byte a
// letter, a digit, '-', '_', '.', ':' (IPv6), '%' (an IPv6 zone) or a byte beyond ASCII (a name
// that a local host table may know). Leading zeros, trailing dots and bare IPv6 literals such as
// "::1" pass; brackets do not (the lookup never took them).
bool CouldNameAHost(std::string_view entry);

}  // namespace orvandel
