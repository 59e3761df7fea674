// The number format of the settings fields and of NNTP reply tokens: an optional leading minus
// sign and one or more decimal digits, nothing else (no blanks, no plus sign), within 32 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvandel {

// The value of `text`, or nothing when it is not such a number or lies outside int32_t.
std::optional<int32_t> ParseInt32(std::string_view text);

}  // namespace orvandel
