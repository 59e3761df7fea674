/*
 * Reads the keys of the banned servers out of the history store into a set, which Holds then asks
 * with the key of an entry. The store is closed again when Read returns, so bans made later show
 * only in a newly read set. ReadBannedServers runs Read and turns its problem text into a line on
 * standard error.
 */
#include "app/history/banned_servers.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "app/history/history_store.h"
#include "app/history/server_key.h"

namespace orvandel {

BannedServers BannedServers::Read(const std::string& path, std::string& problem) {
  problem.clear();
  BannedServers banned;
  // Nothing is banned before the first ban or scan made the file; reading makes none.
  struct stat st {};
  // lstat also finds a link whose target is missing, so such a path goes on to Open.
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
    return banned;
  HistoryError error;
  const std::unique_ptr<HistoryStore> store = HistoryStore::Open(path, error);
  const std::optional<std::vector<std::string>> keys =
      store ? store->BannedKeys(error) : std::nullopt;
  if (!keys) {
    problem = error.message;
    return banned;
  }
  banned.keys_.insert(keys->begin(), keys->end());
  return banned;
}

bool BannedServers::Holds(std::string_view entry) const {
  return !keys_.empty() && keys_.count(HistoryKeyOf(entry)) != 0;
}

std::string NotAddedBannedText(const std::vector<std::string>& entries) {
  std::string text = "Not added, banned: ";
  for (size_t i = 0; i < entries.size(); ++i)
    text += (i == 0 ? "" : ", ") + entries[i];
  return text;
}

BannedServers ReadBannedServers(const std::string& path) {
  std::string problem;
  BannedServers banned = BannedServers::Read(path, problem);
  if (!problem.empty())
    std::fprintf(stderr, "orvandel: without the banned servers: %s\n", problem.c_str());
  return banned;
}

}  // namespace orvandel
