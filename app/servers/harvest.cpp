/*
 * Finds the first marker on a line, then cuts the address at the nearer of the next quote and
 * slash.
 */
#include "app/servers/harvest.h"

#include <algorithm>

namespace orvandel {

std::optional<std::string_view> HarvestAddress(std::string_view line) {
  const size_t marker = line.find(kNewsMarker);
  if (marker == std::string_view::npos)
    return std::nullopt;
  const size_t start = marker + kNewsMarker.size();
  const size_t quote = line.find('"', start);
  if (quote == std::string_view::npos)
    return std::nullopt;
  const size_t slash = line.find('/', start);
  if (slash == std::string_view::npos)
    return std::nullopt;
  return line.substr(start, std::min(quote, slash) - start);
}

}  // namespace orvandel
