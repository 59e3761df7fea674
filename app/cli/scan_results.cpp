#include "app/cli/scan_results.h"

#include <algorithm>

namespace orvandel::cli {

ScanTotals CountStatuses(const std::vector<ServerResult>& servers) {
  ScanTotals totals;
  totals.servers = servers.size();
  for (const ServerResult& server : servers) {
    switch (server.status) {
      case ServerStatus::kAnswered:
        ++totals.answered;
        break;
      case ServerStatus::kRefused:
        ++totals.refused;
        break;
      case ServerStatus::kUnreadableGreeting:
        ++totals.unreadable;
        break;
      case ServerStatus::kFailed:
        ++totals.failed;
        break;
      case ServerStatus::kNotScanned:
        ++totals.not_scanned;
        break;
    }
  }
  return totals;
}

bool CarriesRequiredGroups(const ServerResult& server, const std::vector<std::string>& groups,
                           const std::vector<GroupRequirement>& required) {
  return std::all_of(required.begin(), required.end(), [&](const GroupRequirement& wanted) {
    const auto named = std::find(groups.begin(), groups.end(), wanted.group);
    const size_t y = static_cast<size_t>(named - groups.begin());
    if (named == groups.end() || y >= server.facts.groups.size())
      return false;
    const GroupFacts& group = server.facts.groups[y];
    return group.answered && group.count >= wanted.count;
  });
}

ScanResults MatchedServersOnly(const ScanResults& results) {
  ScanResults matched = results;
  matched.servers.clear();
  matched.block_order.clear();
  // Where each kept server now stands, by its position in `results`.
  std::vector<std::optional<size_t>> kept_at(results.servers.size());
  for (size_t k = 0; k < results.servers.size(); ++k) {
    if (!CarriesRequiredGroups(results.servers[k], results.groups, results.settings.required))
      continue;
    kept_at[k] = matched.servers.size();
    matched.servers.push_back(results.servers[k]);
  }
  for (const size_t position : results.block_order) {
    if (kept_at[position])
      matched.block_order.push_back(*kept_at[position]);
  }
  return matched;
}

}  // namespace orvandel::cli
