// The finder's harvest rule: which server address, if any, one line of a web page offers, and
// the server list entry it makes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvandel {

// The marker a server link starts with; letter case counts.
inline constexpr std::string_view kNewsMarker = "news://";

// Looks only at the first "news://" of `line` (also inside a longer word). The address is the
// text after it up to, not including, the first of `"` and `/`; both characters must follow the
// marker somewhere on the line, or the line offers nothing. The address is taken unchanged and
// may be empty. The result points into `line` and is valid as long as `line`'s bytes are.
std::optional<std::string_view> HarvestAddress(std::string_view line);

// The server list entry `line` offers: that of its first server link, whose scheme decides the
// entry's form.
//   - "news://", found as HarvestAddress finds it (letter case counting, also inside a longer
//     word), and "nntp://" (RFC 5538) give the address itself: a plain entry;
//   - "snews://" and "nntps://" give the scheme in lower case, "://" and the address: the entry
//     form the server list reads as NNTP over TLS.
// The schemes but "news://" are matched without regard to letter case, as URL schemes are, and
// only where a scheme begins (not right after a letter, a digit, "+", "-" or "."): "Snews://"
// is a TLS link, while the "news://" in "xsnews://" is still the marker. The link that begins
// first on the line is its only one, and its address ends as HarvestAddress's does; so a line
// whose only links are news:// links offers exactly HarvestAddress's address.
std::optional<std::string> HarvestEntry(std::string_view line);

}  // namespace orvandel
