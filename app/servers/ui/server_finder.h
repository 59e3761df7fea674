// The finder: fetches one web page on a thread of its own and appends every server address the
// page offers (see harvest.h) that the server list does not hold yet.
//
// Progress shows in the finder status label: "connecting...", "connected", then "Found N
// servers" at the end of the page, or "Not found" when the address is not fetchable or the page
// cannot be fetched or breaks off (the addresses appended until then stay). N is the whole
// list's count.
//
// Pages are read as page_harvest.h says, so a hostile page stays bounded; one that reaches
// kMaxPageBytes ends with "Found N servers" and what its ended lines offered.
//
// A server the history's banned list names (read once, on the finder's thread, as it starts) is
// never appended; once the page has been read, or has failed or stopped, the user is told which
// were kept out (ServerList::TellBannedKeptOut), the label's texts staying as they are.
//
// Stop() ends the finder between two appends, never inside one: once it has returned, the finder
// appends nothing and writes no label, and its thread ends promptly, also while it waits for the
// network.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/sinks.h"
#include "app/base/worker.h"
#include "app/history/banned_servers.h"
#include "app/servers/page_harvest.h"
#include "app/servers/page_reader.h"
#include "app/servers/ui/server_list.h"

namespace orvandel {

class ServerFinder : public Worker {
 public:
  // Creates a finder for the page at `address` that appends to `servers` and reports in
  // `status`, and starts it at once on a thread made through `threads`. Throws
  // std::system_error when the system refuses it.
  // REQUIRES: `servers` and `status` outlive the finder (the window quits and drops its workers
  // first).
  static std::shared_ptr<ServerFinder> Start(ServerList& servers, StatusSink& status,
                                             std::string address, ThreadStarter& threads);

  // Starts at once; prefer Start(), which makes the shared pointer the window keeps.
  ServerFinder(ServerList& servers, StatusSink& status, std::string address,
               ThreadStarter& threads);
  // Ends the thread (aborting the transfer) and waits for it.
  ~ServerFinder() override;
  ServerFinder(const ServerFinder&) = delete;
  ServerFinder& operator=(const ServerFinder&) = delete;

  // Any thread: the same as Stop().
  void RequestQuit() override;
  bool Finished() const override { return thread_.finished(); }

  // Any thread: ends the finder at once; nothing it does afterwards reaches the list or the
  // label.
  void Stop() EXCLUDES(servers_.mutex());

 private:
  void Run();
  // Appends an address the page offers unless stopped, as one step with respect to Stop().
  void AppendIfNew(std::string_view address) EXCLUDES(servers_.mutex());
  // Set the label unless stopped, each as one step with respect to Stop().
  void Report(const std::string& text) EXCLUDES(servers_.mutex());
  void ReportFound() EXCLUDES(servers_.mutex());

  ServerList& servers_;                // the list the finder appends to
  StatusSink& status_;                 // the finder status label
  const std::string address_;          // the page's address, taken from the selection at "Search"
  std::atomic<bool> stopped_{false};   // set by Stop(), under the server list's mutex
  BannedServers banned_;               // read as the finder starts; finder thread only
  std::vector<std::string> kept_out_;  // banned addresses the page offered; finder thread only
  PageReader reader_;                  // the page's transfer
  WorkerThread thread_;                // runs Run(); last, so it is joined first
};

}  // namespace orvandel
