// orvandel-cli's way to the scan history: history.sqlite in the working folder (the data folder,
// as servers.txt is), opened by the link rule with the busy time-out bounding every wait; what
// a scan found, as the history records it; and the banned servers kept out of a scan.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/scan_results.h"
#include "app/history/history_store.h"
#include "app/history/now_seconds.h"  // the commands date what they record with it

namespace orvandel::cli {

inline constexpr char kHistoryFile[] = "history.sqlite";

// The history for subcommand `command`, or nullptr after saying once on standard error why it
// cannot be used (the file is left as it is).
std::unique_ptr<HistoryStore> OpenHistory(std::string_view command);

// What `results` found, as one scan of the history: every server that was asked.
ScanRecord ScanRecordOf(const ScanResults& results);

// Takes the entries the history's banned list names (in any form) out of `entries`, each said on
// standard error as skipped. Without a history nothing is taken out.
void SkipBannedServers(std::string_view command, HistoryStore* history,
                       std::vector<std::string>& entries);

// The same for a command that records nothing (newgroups): the banned list of history.sqlite is
// read without making the file, and a history that cannot be used is said once on standard
// error, nothing taken out.
void SkipBannedServersOf(std::string_view command, std::vector<std::string>& entries);

// Records `results` in `history`, saying on standard error when it did not land.
void RecordScan(std::string_view command, HistoryStore* history, const ScanResults& results);

}  // namespace orvandel::cli
