#include "app/groups/ui/discovery.h"

#include <algorithm>
#include <system_error>

#include "app/groups/ui/discovery_worker.h"
#include "app/io/int32_parse.h"

namespace orvandel {

Discovery::Discovery(const LineSource& servers, ListBox& new_groups, StatusSink& status,
                     WorkerSet& workers, uint16_t nntp_port)
    : servers_(servers),
      new_groups_(new_groups),
      status_(status),
      all_workers_(workers),
      nntp_port_(nntp_port) {}

void Discovery::Start(const std::string& days_text, const std::string& timeout_text,
                      const std::string& connections_text) {
  Run run;
  {
    // The new run is current before the list is emptied and the label set, all under the
    // run's lock, so a worker of the earlier run adds no name to the fresh list and writes no
    // status over "Connecting..".
    MutexLock lock(mutex_);
    run = runs_.Start(mutex_);
    new_groups_.Clear();
    status_.SetText("Connecting..");
    ended_ = false;
    next_line_ = 0;
    finished_ = 0;
    asking_ = 0;
    days_text_ = days_text;
    timeout_text_ = timeout_text;
  }
  // The earlier run's workers can add nothing any more: they need not wait for their servers.
  EndWorkers();
  const std::optional<int32_t> count = ParseInt32(connections_text);
  if (!count)
    return;
  const int32_t started = std::min(*count, servers_.Count());
  for (int32_t i = 0; i < started; ++i) {
    std::shared_ptr<DiscoveryWorker> worker;
    try {
      worker = std::make_shared<DiscoveryWorker>(*this, run, new_groups_, status_, nntp_port_);
    } catch (const std::system_error&) {
      // The run ends as "Stop" ends it: the names listed so far stay.
      Stop();
      throw;
    }
    workers_.push_back(worker);
    all_workers_.Add(std::move(worker));
  }
}

void Discovery::Stop() {
  {
    // Under the run's lock: once this returns, no worker adds a name or a status.
    MutexLock lock(mutex_);
    ended_ = true;
  }
  // Every connection of the run ends now, not at its read time-out.
  EndWorkers();
  status_.SetText("Stoped");
}

void Discovery::EndWorkers() {
  for (auto& weak : workers_) {
    if (auto worker = weak.lock())
      worker->RequestQuit();
  }
  workers_.clear();
}

void Discovery::KeepDaysText(std::string text) {
  MutexLock lock(mutex_);
  days_text_ = std::move(text);
}

void Discovery::KeepTimeoutText(std::string text) {
  MutexLock lock(mutex_);
  timeout_text_ = std::move(text);
}

std::optional<int32_t> Discovery::DaysBack() {
  MutexLock lock(mutex_);
  return ParseInt32(days_text_);
}

std::optional<int32_t> Discovery::TimeoutSeconds() {
  MutexLock lock(mutex_);
  return ParseInt32(timeout_text_);
}

bool Discovery::GoesOnLocked(Run run) const {
  return runs_.IsCurrentLocked(run, mutex_) && !ended_;
}

std::optional<std::string> Discovery::ClaimLocked(Run run) {
  if (!GoesOnLocked(run))
    return std::nullopt;
  std::optional<std::string> host = servers_.LineAt(next_line_++);
  if (host) {
    ++asking_;
    return host;
  }
  // The last worker to finish a server comes here too, so the run always ends.
  if (asking_ == 0)
    ended_ = true;
  return std::nullopt;
}

bool Discovery::FinishLocked(Run run) {
  if (!runs_.IsCurrentLocked(run, mutex_))
    return false;
  --asking_;
  ++finished_;
  return !ended_;
}

std::string Discovery::ProgressTextLocked() const {
  return "Servers left " + std::to_string(servers_.Count() - finished_) +
         " Newsgroups found: " + std::to_string(new_groups_.Count());
}

}  // namespace orvandel
