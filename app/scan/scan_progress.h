// How a running scan keeps count while the server list changes under it.
//
// The probes claim positions 0, 1, 2, ... of the server table (srv is the next one) and count
// each server they finish (don, with the entry's position marked counted). When an entry leaves the
// table, the entries after it move up one place: an entry already claimed lowers srv with it,
// so the next claim falls on the server that moved into its place, and an entry already counted
// is uncounted. So a scan completes over the servers still listed, each counted once and none
// skipped, whatever "Del" takes out meanwhile; the servers left (m - don) never fall below 0.
//
// Each function REQUIRES: the server list's mutex and the window's resultLock held.
#pragma once

#include <cstddef>

namespace orvandel {

class Quorvane;

// Entry `position` (below m) is about to leave the table.
void ForgetEntryLocked(Quorvane& window, size_t position);

// Every entry is about to leave the table (the list is replaced).
void ForgetAllEntriesLocked(Quorvane& window);

// Whether a scan runs: one has been started and has not been stopped or completed.
bool ScanRunsLocked(const Quorvane& window);

// Completes the running scan when no server is left to test: sets halt, the scan status label
// to "Stopped " and srv to 0. Returns whether it completed the scan.
bool CompleteScanIfDoneLocked(Quorvane& window);

}  // namespace orvandel
