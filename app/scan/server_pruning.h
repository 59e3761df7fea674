// Dropping the servers that did not answer their last probe from the server table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/scan/result_row.h"

namespace orvandel {

struct PruneResult {
  std::vector<std::string> kept;     // the servers marked 0, in their former order
  std::vector<ResultRow> kept_rows;  // their result rows, at their new positions
  size_t dropped = 0;                // servers marked 1
};

// Goes through positions 0 to count-1 of `servers`: a position marked 1 in `marks` is dropped,
// any other (marked 0, or without a mark) is kept with its row of `rows` (empty when it has none).
// REQUIRES: count <= servers.size().
PruneResult PruneUnresponsive(const std::vector<std::string>& servers, int32_t count,
                              const std::vector<int32_t>& marks,
                              const std::vector<ResultRow>& rows);

}  // namespace orvandel
