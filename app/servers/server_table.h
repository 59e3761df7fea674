// Changes of the server list: the server table (sv, m) and the server list box, kept in step,
// with the index of the duplicate test (serverIndex) kept in step with the table.
//
// Each function is one step with respect to every other change of the server list (it holds the
// window's serverListLock for its whole work), so a finder's append, a manual add, "Open",
// "Clear list", "Del" and pruning never interleave. These functions are the only way to change
// sv, m, serverIndex and the server list box; anything that writes them directly breaks the
// duplicate test. Any thread may call them.
//
// Lock order: serverListLock before resultLock, as the scan takes them (RemoveServerAt takes
// both in that order). Never take serverListLock while holding resultLock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvandel {

class Quorvane;

// Appends `host` to the table and the list box without a duplicate test.
void AppendServer(Quorvane& window, std::string host);

// The duplicate test and the append as one step: appends `host` unless the table already holds
// it (case-sensitive equality with one of the positions 0 to m-1). Returns whether it was
// appended. Costs one hash lookup, whatever the length of the list.
bool AppendServerIfNew(Quorvane& window, std::string_view host);

// Replaces the whole list with `hosts` (an empty vector empties it). Positions at and beyond the
// new count keep stale texts, which nothing reads as entries. Results of earlier scans (sf, mem)
// are left alone. A running scan goes on over the new entries (app/scan/scan_progress.h).
// REQUIRES: the caller does not hold resultLock.
void ReplaceServers(Quorvane& window, std::vector<std::string> hosts);
// The same, for a caller that holds serverListLock and resultLock.
void ReplaceServersLocked(Quorvane& window, std::vector<std::string> hosts);

// "Start": makes the table the server list box's lines, each a new entry, without changing the
// list box (its selection and scroll position stay). REQUIRES: serverListLock and resultLock.
void TakeTableFromListBoxLocked(Quorvane& window);

// "Del": removes line `index` of the server list box and, when it is a table position (below
// m), that entry of the table too; the later entries move up one place, and so do their slots,
// unresponsive marks (sf) and result rows (mem), so every per-position array stays aligned with
// the table. A running scan keeps its count (app/scan/scan_progress.h) and completes when the
// entry removed was the last one it had left to test. Returns whether a line was removed (false
// for an index out of range). REQUIRES: the caller holds neither serverListLock nor resultLock.
bool RemoveServerAt(Quorvane& window, int index);

// A copy of positions 0 to m-1 of the table, taken in one step.
std::vector<std::string> ServerTableEntries(Quorvane& window);

}  // namespace orvandel
