/*
 * Makes history keys from server entries and cuts the port off again.
 */
#include "app/history/server_key.h"

#include "app/servers/path_servers.h"

namespace orvandel {

std::string HistoryKeyOf(std::string_view entry) {
  return ComparableHostOfName(entry);
}

std::string ServerHistoryKey(std::string_view entry, uint16_t port) {
  const std::string host = HistoryKeyOf(entry);
  return host.empty() ? host : host + "/" + std::to_string(port);
}

std::string_view HostOfServerHistoryKey(std::string_view key) {
  // The view points into the caller's `key`; npos from rfind keeps it whole.
  return key.substr(0, key.rfind('/'));
}

}  // namespace orvandel
