/*
 * Splits servers by mark in one ordered pass, leaving its inputs unchanged.
 */
#include "app/scan/server_pruning.h"

namespace orvandel {

PruneResult PruneUnresponsive(const std::vector<std::string>& servers, int32_t count,
                              const std::vector<int32_t>& marks,
                              const std::vector<ResultRow>& rows) {
  PruneResult result;
  // A negative count becomes 0; cast directly, it would be a huge bound.
  for (size_t i = 0; i < static_cast<size_t>(count < 0 ? 0 : count); ++i) {
    if (i < marks.size() && marks[i] == 1) {
      ++result.dropped;
      continue;
    }
    result.kept.push_back(servers[i]);
    // Pushed even without a row, so both lists share indexes.
    result.kept_rows.push_back(i < rows.size() ? rows[i] : ResultRow());
  }
  return result;
}

}  // namespace orvandel
