/*
 * Runs one discovery thread that claims a server, asks it for new groups, counts it and repeats
 * until a claim returns nothing. AskForNewGroups calls back into the worker for settings,
 * permission to go on and listing names. The discovery's lock covers run state and shown results;
 * the worker's own lock covers only the connection pointer.
 */
#include "app/groups/ui/discovery_worker.h"

#include "app/io/server_entry.h"

namespace orvandel {

DiscoveryWorker::DiscoveryWorker(Discovery& discovery, Discovery::Run run, LineSink& new_groups,
                                 StatusSink& status, uint16_t nntp_port)
    : discovery_(discovery),
      run_(run),
      new_groups_(new_groups),
      status_(status),
      nntp_port_(nntp_port) {
  thread_.Start([this] { Run(); });
}

void DiscoveryWorker::RequestQuit() {
  // The flag is set before locking, so AskServer either sees it under the same lock and gives up,
  // or has already published a connection that can be aborted here.
  quit_.store(true);
  std::lock_guard<std::mutex> lock(connection_mutex_);
  if (connection_ != nullptr)
    connection_->Abort();
}

void DiscoveryWorker::Run() {
  while (std::optional<std::string> host = ClaimServer()) {
    AskServer(*host);
    // Runs even when AskServer returned early: each claim raised the count of servers being asked,
    // and the run ends by itself only once that count is back to 0.
    FinishServer();
  }
}

bool DiscoveryWorker::GoesOnLocked() const {
  return !quit_.load() && discovery_.GoesOnLocked(run_);
}

bool DiscoveryWorker::GoesOn() {
  MutexLock lock(discovery_.mutex());
  return GoesOnLocked();
}

std::optional<std::string> DiscoveryWorker::ClaimServer() {
  MutexLock lock(discovery_.mutex());
  if (quit_.load())
    return std::nullopt;
  return discovery_.ClaimLocked(run_);
}

void DiscoveryWorker::FinishServer() {
  MutexLock lock(discovery_.mutex());
  if (discovery_.FinishLocked(run_))
    status_.SetText(discovery_.ProgressTextLocked());
}

void DiscoveryWorker::AskServer(const std::string& host) {
  // The line is a server entry, read with the news port for entries that name none; one that
  // names no server fails quietly, as an unknown host does.
  const std::optional<ServerEntry> server = ParseServerEntry(host, nntp_port_);
  if (!server)
    return;
  LineConnection connection;
  {
    std::lock_guard<std::mutex> lock(connection_mutex_);
    if (quit_.load())
      return;
    connection_ = &connection;
  }
  // Declared after `connection` and so destroyed before it: RequestQuit can never reach a
  // connection that is gone.
  struct Forget {
    DiscoveryWorker& worker;
    ~Forget() {
      std::lock_guard<std::mutex> lock(worker.connection_mutex_);
      worker.connection_ = nullptr;
    }
  } forget{*this};
  AskForNewGroups(connection, *server, *this);
}

bool DiscoveryWorker::Listed(std::string_view name) {
  MutexLock lock(discovery_.mutex());
  // A stopped run does not use the line just read.
  if (!GoesOnLocked())
    return false;
  new_groups_.Append(std::string(name));
  status_.SetText(discovery_.ProgressTextLocked());
  return true;
}

}  // namespace orvandel
