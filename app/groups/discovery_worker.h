// `Class1`: a worker of the new-newsgroup discovery. Workers of one run share the server list:
// each claims the next server line (svno), asks that server over NNTP for the newsgroups created
// since the start date, adds the names to the new-groups list box, counts the server (finl) and
// claims the next, until the list runs out or the run is stopped (stp). The run ends (stp) when
// a claim finds the list exhausted while no server of the run is still being asked, so every
// name a server sends before "Stop" or "Ok" is listed.
//
// Each worker belongs to one run (the window's discoveryRun when it was started). Its claims,
// counts, names, status texts and the end mark are made under the window's discoveryLock and only
// while that run is current, so a worker of an earlier run that is still waiting on a server when
// "Find groups" starts a new run takes no part in it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "app/groups/discovery_conversation.h"
#include "app/shell/worker.h"

namespace orvandel {

class Quorvane;

class Class1 : public Worker, private DiscoveryListener {
 public:
  // Starts at once as a worker of run `run`. Throws std::system_error when the system refuses
  // it a thread.
  // REQUIRES: `parent` outlives the worker (the window joins its workers before it goes).
  Class1(Quorvane& parent, uint64_t run);
  ~Class1() override = default;
  Class1(const Class1&) = delete;
  Class1& operator=(const Class1&) = delete;

  // Ends the worker promptly, also while it waits for a server: "Stop", "Ok", a newer run or the
  // window going away. A name read afterwards is not listed; the server in hand is counted.
  void RequestQuit() override;
  bool Finished() const override { return thread_.finished(); }

 private:
  void Run();
  // The host of the next server line, or nothing when the run is over for this worker.
  std::optional<std::string> ClaimServer();
  // Asks one server; names go to the list box as they arrive.
  void AskServer(const std::string& host);
  // Counts the finished server.
  void FinishServer();

  // The conversation's questions, answered from the window's copies of the fields; GoesOn is
  // whether this worker's run goes on, and a name is listed only while it does.
  std::optional<int32_t> ReadTimeoutSeconds() override;
  std::optional<int32_t> DaysBack() override;
  bool GoesOn() override;
  bool Listed(std::string_view name) override;

  // The same. REQUIRES: discoveryLock held.
  bool RunGoesOnLocked() const;
  // The status text "Servers left N Newsgroups found: N". REQUIRES: discoveryLock held.
  void ShowProgressLocked();

  Quorvane& parent_;                      // the window whose run this is
  const uint64_t run_;                    // this worker's run
  std::atomic<bool> quit_{false};         // the window is going away
  std::mutex connection_mutex_;           // guards connection_ against RequestQuit
  LineConnection* connection_ = nullptr;  // the open conversation, to abort on quit
  WorkerThread thread_;                   // last: joins first
};

// Ends every worker of the window's current discovery run at once (their connections are
// aborted) and forgets them. GUI thread.
void EndDiscoveryWorkers(Quorvane& window);

}  // namespace orvandel
