#include "app/cli/scan_results.h"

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

}  // namespace orvandel::cli
