// Runs a scan over the core probe on the conversation engine: at most -c conversations at once
// claim the servers in list order, each bounded by the -t time-out (its connection attempt and
// every read); Ctrl-C stops it as the window's "Stop" does (no more claims, every connection
// aborted). What each probe learned is kept by the rule the window's scan keeps it by: the row
// of every answered or failed server (failed part-way, its cells so far), a results block for
// every answered server with an estimate above 0, in the order they finish, none after the stop.
#pragma once

#include <string>
#include <vector>

#include "app/base/thread_starter.h"
#include "app/cli/progress_bar.h"
#include "app/cli/scan_results.h"
#include "app/cli/stop_signal.h"

namespace orvandel::cli {

// Scans `entries` for `groups` on an engine whose threads are made through `threads`. Returns
// when every claimed probe has ended.
// REQUIRES: settings.connections >= 1.
ScanResults RunScan(const ScanSettings& settings, std::vector<std::string> entries,
                    std::vector<std::string> groups, StopSignal& stop, ProgressBar& bar,
                    ThreadStarter& threads);

}  // namespace orvandel::cli
