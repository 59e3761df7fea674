/*
 * Strips one minus sign, gathers the digits as a 64-bit magnitude and applies the sign last.
 */
#include "app/io/int32_parse.h"

#include <limits>

namespace orvandel {

std::optional<int32_t> ParseInt32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Rejects a lone "-" as well as empty text.
  if (text.empty())
    return std::nullopt;
  // Accumulate as a negative number so that INT32_MIN itself fits.
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
    // Lets 2147483648 through for INT32_MIN; stopping here keeps long digit runs from overflowing
    // int64_t.
    if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
      return std::nullopt;
  }
  if (negative)
    value = -value;
  // Without a minus sign, 2147483648 fails here.
  if (value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace orvandel
