#include "app/history/server_key.h"

#include "app/servers/path_servers.h"

namespace orvandel {

std::string HistoryKeyOf(std::string_view entry) {
  return ComparableHostOfName(entry);
}

}  // namespace orvandel
