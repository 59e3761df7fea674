#include "app/servers/server_table.h"

#include <algorithm>
#include <mutex>

#include "app/shell/quorvane.h"

namespace orvandel {

namespace {

// REQUIRES: window.serverListLock held.
void StoreLocked(Quorvane& window, std::string host) {
  const int32_t position = window.m.load();
  if (static_cast<size_t>(position) < window.sv.size()) {
    window.sv[static_cast<size_t>(position)] = host;
  } else {
    window.sv.push_back(host);
  }
  window.list4.Append(std::move(host));
  window.m.store(position + 1);
}

}  // namespace

void AppendServer(Quorvane& window, std::string host) {
  std::lock_guard<std::recursive_mutex> lock(window.serverListLock);
  StoreLocked(window, std::move(host));
}

bool AppendServerIfNew(Quorvane& window, const std::string& host) {
  std::lock_guard<std::recursive_mutex> lock(window.serverListLock);
  const auto end = window.sv.begin() + window.m.load();
  if (std::find(window.sv.begin(), end, host) != end) return false;
  StoreLocked(window, host);
  return true;
}

void ReplaceServers(Quorvane& window, std::vector<std::string> hosts) {
  std::lock_guard<std::recursive_mutex> lock(window.serverListLock);
  const size_t count = hosts.size();
  if (window.sv.size() < count) window.sv.resize(count);
  std::copy(hosts.begin(), hosts.end(), window.sv.begin());
  window.list4.Replace(std::move(hosts));
  window.m.store(static_cast<int32_t>(count));
}

}  // namespace orvandel
