#include "app/servers/ui/server_finder.h"

#include <algorithm>

#include "app/base/mutex.h"
#include "app/servers/server_count_text.h"

namespace orvandel {

std::shared_ptr<ServerFinder> ServerFinder::Start(ServerList& servers, StatusSink& status,
                                                  std::string address, ThreadStarter& threads) {
  return std::make_shared<ServerFinder>(servers, status, std::move(address), threads);
}

ServerFinder::ServerFinder(ServerList& servers, StatusSink& status, std::string address,
                           ThreadStarter& threads)
    : servers_(servers), status_(status), address_(std::move(address)) {
  thread_.Start(threads, [this] { Run(); });
}

ServerFinder::~ServerFinder() {
  stopped_.store(true);
  reader_.Abort();
  thread_.Join();
}

void ServerFinder::RequestQuit() {
  Stop();
}

void ServerFinder::Stop() {
  {
    // Under the list's lock, so an append or label write in progress completes first and none
    // starts afterwards.
    MutexLock lock(servers_.mutex());
    stopped_.store(true);
  }
  reader_.Abort();
}

void ServerFinder::Run() {
  if (!servers_.history_file().empty())
    banned_ = ReadBannedServers(servers_.history_file());
  PageHarvestEvents events;
  events.fetching = [this] { Report("connecting..."); };
  events.opened = [this] { Report("connected"); };
  events.offer = [this](std::string_view address) { AppendIfNew(address); };
  events.go_on = [this] { return !stopped_.load(); };
  switch (HarvestPage(reader_, address_, events)) {
    case PageHarvest::kRead:
      ReportFound();
      break;
    case PageHarvest::kNotFound:
      Report("Not found");
      break;
    case PageHarvest::kStopped:
      break;
  }
  servers_.TellBannedKeptOut(kept_out_);
}

void ServerFinder::AppendIfNew(std::string_view address) {
  if (banned_.Holds(address)) {
    if (std::find(kept_out_.begin(), kept_out_.end(), address) == kept_out_.end())
      kept_out_.emplace_back(address);
    return;
  }
  MutexLock lock(servers_.mutex());
  if (stopped_.load())
    return;
  servers_.AppendIfNewLocked(address);
}

void ServerFinder::Report(const std::string& text) {
  MutexLock lock(servers_.mutex());
  if (stopped_.load())
    return;
  status_.SetText(text);
}

void ServerFinder::ReportFound() {
  MutexLock lock(servers_.mutex());
  if (stopped_.load())
    return;
  status_.SetText(FoundServersText(servers_.Count()));
}

}  // namespace orvandel
