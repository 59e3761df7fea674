#include "app/servers/ui/server_finder.h"

#include "app/base/mutex.h"
#include "app/servers/harvest.h"

namespace orvandel {

std::shared_ptr<ServerFinder> ServerFinder::Start(ServerList& servers, StatusSink& status,
                                                  std::string address) {
  return std::make_shared<ServerFinder>(servers, status, std::move(address));
}

ServerFinder::ServerFinder(ServerList& servers, StatusSink& status, std::string address)
    : servers_(servers), status_(status), address_(std::move(address)) {
  thread_.Start([this] { Run(); });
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
  if (!IsFetchableAddress(address_)) {
    Report("Not found");
    return;
  }
  Report("connecting...");
  PageReader::Events events;
  events.opened = [this] { Report("connected"); };
  events.body = [this](std::string_view bytes) { return HarvestPiece(bytes); };
  switch (reader_.Fetch(address_, events)) {
    case PageReader::Outcome::kComplete:
      lines_.Finish([this](std::string_view line) { HarvestLine(line); });
      ReportFound();
      break;
    case PageReader::Outcome::kFailed:
      Report("Not found");
      break;
    case PageReader::Outcome::kAborted:
      // The line cut off at the limit is dropped, as one cut off by a read failure is.
      if (page_limit_reached_)
        ReportFound();
      break;
  }
}

bool ServerFinder::HarvestPiece(std::string_view bytes) {
  const size_t room = kMaxPageBytes - page_bytes_;
  page_limit_reached_ = bytes.size() > room;
  bytes = bytes.substr(0, room);
  page_bytes_ += bytes.size();
  lines_.Feed(bytes, [this](std::string_view line) { HarvestLine(line); });
  return !page_limit_reached_ && !stopped_.load();
}

void ServerFinder::HarvestLine(std::string_view line) {
  const std::optional<std::string_view> address = HarvestAddress(line);
  if (!address)
    return;
  MutexLock lock(servers_.mutex());
  if (stopped_.load())
    return;
  servers_.AppendIfNewLocked(*address);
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
  status_.SetText("Found " + std::to_string(servers_.Count()) + " servers");
}

}  // namespace orvandel
