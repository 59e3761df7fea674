#include "app/servers/server_table.h"

#include <algorithm>
#include <mutex>

#include "app/scan/scan_progress.h"
#include "app/shell/quorvane.h"

namespace orvandel {

namespace {

// A slot for a new entry: a key no other entry has had.
// REQUIRES: window.serverListLock held.
ServerSlot NewSlotLocked(Quorvane& window) {
  return ServerSlot{++window.lastServerKey, false};
}

// REQUIRES: window.serverListLock held.
void StoreLocked(Quorvane& window, std::string host) {
  const auto position = static_cast<size_t>(window.m.load());
  if (position < window.sv.size()) {
    window.sv[position] = host;
    window.svSlot[position] = NewSlotLocked(window);
  } else {
    window.sv.push_back(host);
    window.svSlot.push_back(NewSlotLocked(window));
  }
  window.serverIndex.Add(host);
  window.list4.Append(std::move(host));
  window.m.store(static_cast<int32_t>(position + 1));
}

// Makes positions 0 to hosts.size()-1 of the table `hosts`, each a new entry, leaving the list
// box alone. REQUIRES: window.serverListLock and window.resultLock held.
void StoreTableLocked(Quorvane& window, const std::vector<std::string>& hosts) {
  ForgetAllEntriesLocked(window);
  const size_t count = hosts.size();
  if (window.sv.size() < count) {
    window.sv.resize(count);
    window.svSlot.resize(count);
  }
  window.serverIndex.Clear();
  for (size_t i = 0; i < count; ++i) {
    window.sv[i] = hosts[i];
    window.svSlot[i] = NewSlotLocked(window);
    window.serverIndex.Add(hosts[i]);
  }
  window.m.store(static_cast<int32_t>(count));
}

// Removes position `index` from a per-position array, when the array has it.
template <typename Array>
void ErasePosition(Array& array, size_t index) {
  if (index < array.size())
    array.erase(array.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace

void AppendServer(Quorvane& window, std::string host) {
  std::lock_guard<std::recursive_mutex> lock(window.serverListLock);
  StoreLocked(window, std::move(host));
}

bool AppendServerIfNew(Quorvane& window, std::string_view host) {
  std::lock_guard<std::recursive_mutex> lock(window.serverListLock);
  if (window.serverIndex.Contains(host))
    return false;
  StoreLocked(window, std::string(host));
  return true;
}

void ReplaceServers(Quorvane& window, std::vector<std::string> hosts) {
  std::lock_guard<std::recursive_mutex> lock(window.serverListLock);
  std::lock_guard<std::mutex> results(window.resultLock);
  ReplaceServersLocked(window, std::move(hosts));
}

void ReplaceServersLocked(Quorvane& window, std::vector<std::string> hosts) {
  StoreTableLocked(window, hosts);
  window.list4.Replace(std::move(hosts));
  CompleteScanIfDoneLocked(window);
}

void TakeTableFromListBoxLocked(Quorvane& window) {
  StoreTableLocked(window, window.list4.Lines());
}

bool RemoveServerAt(Quorvane& window, int index) {
  std::lock_guard<std::recursive_mutex> lock(window.serverListLock);
  std::lock_guard<std::mutex> results(window.resultLock);
  if (index < 0 || index >= window.list4.Count())
    return false;
  const auto position = static_cast<size_t>(index);
  const auto count = static_cast<size_t>(window.m.load());
  if (position < count && position < window.sv.size()) {
    ForgetEntryLocked(window, position);
    window.serverIndex.Remove(window.sv[position]);
    ErasePosition(window.sv, position);
    ErasePosition(window.svSlot, position);
    window.m.store(static_cast<int32_t>(count - 1));
    ErasePosition(window.sf, position);
    ErasePosition(window.mem, position);
  }
  window.list4.RemoveAt(index);
  CompleteScanIfDoneLocked(window);
  return true;
}

std::vector<std::string> ServerTableEntries(Quorvane& window) {
  std::lock_guard<std::recursive_mutex> lock(window.serverListLock);
  const auto count = std::min(static_cast<size_t>(window.m.load()), window.sv.size());
  return std::vector<std::string>(window.sv.begin(),
                                  window.sv.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace orvandel
