// The banned list as one action reads it, once when it starts: the finders, "Add", the window's
// scan and the discovery keep every server it names out, in whatever form an entry names it
// (HistoryKeyOf). Reading may wait the history's busy time-out, so the window reads it off its
// GUI thread.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvandel {

class BannedServers {
 public:
  // Bans nothing.
  BannedServers() = default;

  // The list of the history file at `path`. A file that does not exist bans nothing and is not
  // made; one that cannot be used bans nothing, and `problem` says why (empty otherwise).
  static BannedServers Read(const std::string& path, std::string& problem);

  // Whether the server entry `entry` names a banned server.
  bool Holds(std::string_view entry) const;
  bool empty() const { return keys_.empty(); }

 private:
  std::unordered_set<std::string> keys_;  // HistoryKeyOf of each banned server
};

// What the window tells of server entries kept out of the server list since they are banned.
std::string NotAddedBannedText(const std::vector<std::string>& entries);

// The banned list of the history at `path` for an action of the window; a history that cannot be
// used is said once on standard error ("orvandel: without the banned servers: ..."), and then
// nothing is banned. REQUIRES: off the GUI thread (it may wait the busy time-out).
BannedServers ReadBannedServers(const std::string& path);

}  // namespace orvandel
