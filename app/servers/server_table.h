// Changes of the server list: the server table (sv, m) and the server list box, kept in step.
// Each change is one step with respect to every other (it holds the window's serverListLock),
// so a finder's append, a manual add, "Open", "Clear list", "Del" and pruning never interleave.
#pragma once

#include <string>
#include <vector>

namespace orvandel {

class Quorvane;

// Appends `host` to the table and the list box without a duplicate test.
void AppendServer(Quorvane& window, std::string host);

// Appends `host` unless the table already holds it (case-sensitive equality with one of the
// positions 0 to m-1). Returns whether it was appended.
bool AppendServerIfNew(Quorvane& window, const std::string& host);

// Replaces the whole list with `hosts`.
void ReplaceServers(Quorvane& window, std::vector<std::string> hosts);

}  // namespace orvandel
