// The finder's harvest rule: which server address, if any, one line of a web page offers.
#pragma once

#include <optional>
#include <string_view>

namespace orvandel {

// The marker a server link starts with; letter case counts.
inline constexpr std::string_view kNewsMarker = "news://";

// Looks only at the first "news://" of `line` (also inside a longer word). The address is the
// text after it up to, not including, the first of `"` and `/`; both characters must follow the
// marker somewhere on the line, or the line offers nothing. The address is taken unchanged and
// may be empty. The result points into `line` and is valid as long as `line`'s bytes are.
std::optional<std::string_view> HarvestAddress(std::string_view line);

}  // namespace orvandel
