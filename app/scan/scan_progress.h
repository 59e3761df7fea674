// How a running scan keeps count while the server list changes under it.
//
// The probes claim positions 0, 1, 2, ... of the server list (next() is the next one) and count
// each server they finish (counted(), with the entry's position marked counted). When an entry
// leaves the list, the entries after it move up one place: an entry already claimed lowers next()
// with it, so the next claim falls on the server that moved into its place, and an entry already
// counted is uncounted. So a scan completes over the servers still listed, each counted once and
// none skipped, whatever "Del" takes out meanwhile; the servers left (count - counted()) never
// fall below 0.
//
// Not thread-safe: its owner (the scan's state) keeps it under its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvandel {

class ScanProgress {
 public:
  // The next position a claim takes.
  size_t next() const { return next_; }
  // The positions counted as tested.
  int32_t counted() const { return counted_count_; }

  // A claim took next(). Raised only by a claim that got a server, so it never passes the
  // number of entries: an entry appended later is claimed in its turn.
  void Claimed() { ++next_; }
  // Counts `position` as tested.
  void Count(size_t position);
  // Claims start again at position 0 (the scan stopped or completed); the counts stay.
  void RewindClaims() { next_ = 0; }
  // Forgets every count and claim: every entry leaves, or a new scan starts.
  void Restart();

  // Entry `position` is about to leave the list.
  void EntryLeaving(size_t position);

 private:
  std::vector<bool> counted_;  // per position: counted by this scan; erased with the entry
  size_t next_ = 0;            // the next position a claim takes
  int32_t counted_count_ = 0;  // positions counted
};

}  // namespace orvandel
