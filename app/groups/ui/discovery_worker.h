// A worker of the new-newsgroup discovery. Workers of one run share the server list: each
// claims the next server line from its run, asks that server for the newsgroups created since
// the start date (AskForNewGroups), appends the names to the new-groups list, counts the server
// and claims the next, until the list runs out or the run is stopped.
//
// Its claims, counts, names and status texts are made under its discovery's lock and only while
// its run goes on (Discovery), so a worker of an earlier run takes no part in a newer one.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/sinks.h"
#include "app/base/thread_annotations.h"
#include "app/base/worker.h"
#include "app/groups/discovery_conversation.h"
#include "app/groups/ui/discovery.h"

namespace orvandel {

class DiscoveryWorker : public Worker, private DiscoveryListener {
 public:
  // Starts at once as a worker of run `run` of `discovery`, appending names to `new_groups` and
  // progress to `status`, asking servers on `nntp_port`. Throws std::system_error when the
  // system refuses it a thread.
  // REQUIRES: `discovery`, `new_groups` and `status` outlive the worker.
  DiscoveryWorker(Discovery& discovery, Discovery::Run run, LineSink& new_groups,
                  StatusSink& status, uint16_t nntp_port);
  ~DiscoveryWorker() override = default;
  DiscoveryWorker(const DiscoveryWorker&) = delete;
  DiscoveryWorker& operator=(const DiscoveryWorker&) = delete;

  // Ends the worker promptly, also while it waits for a server: "Stop", "Ok", a newer run or the
  // window going away. A name read afterwards is not listed; the server in hand is counted.
  void RequestQuit() override;
  bool Finished() const override { return thread_.finished(); }

 private:
  void Run();
  // The host of the next server line, or nothing when the run is over for this worker.
  std::optional<std::string> ClaimServer();
  // Asks one server; names go to the list as they arrive.
  void AskServer(const std::string& host);
  // Counts the finished server.
  void FinishServer();

  // Whether this worker's run goes on and the worker is not asked to quit.
  bool GoesOnLocked() const REQUIRES(discovery_.mutex());

  // The conversation's questions, answered from the discovery's copies of the fields; GoesOn is
  // whether this worker's run goes on, and a name is listed only while it does.
  std::optional<int32_t> ReadTimeoutSeconds() override { return discovery_.TimeoutSeconds(); }
  std::optional<int32_t> DaysBack() override { return discovery_.DaysBack(); }
  bool GoesOn() override;
  bool Listed(std::string_view name) override;

  Discovery& discovery_;                  // the state of this worker's run
  const Discovery::Run run_;              // this worker's run
  LineSink& new_groups_;                  // the new-groups list
  StatusSink& status_;                    // the dialog's status label
  const uint16_t nntp_port_;              // port of every news server
  std::atomic<bool> quit_{false};         // asked to end
  std::mutex connection_mutex_;           // guards connection_ against RequestQuit
  LineConnection* connection_ = nullptr;  // the open conversation, to abort on quit
  WorkerThread thread_;                   // last: joins first
};

}  // namespace orvandel
