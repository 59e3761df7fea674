// Runs a scan over the core probe: -c workers claim the servers in list order, each probed with
// the -t read time-out; Ctrl-C stops it as the window's "Stop" does (no more claims, every
// connection in use aborted). What each probe learned is kept as the window's probe worker keeps
// it: the row of every answered or failed server (failed part-way, its cells so far), a results
// block for every answered server with an estimate above 0, in the order they finish, none after
// the stop.
#pragma once

#include <string>
#include <vector>

#include "app/cli/progress_bar.h"
#include "app/cli/scan_results.h"
#include "app/cli/stop_signal.h"

namespace orvandel::cli {

// Scans `entries` for `groups`. Returns when every claimed probe has ended.
// REQUIRES: settings.connections >= 1.
ScanResults RunScan(const ScanSettings& settings, std::vector<std::string> entries,
                    std::vector<std::string> groups, StopSignal& stop, ProgressBar& bar);

}  // namespace orvandel::cli
