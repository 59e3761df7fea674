/*
 * Fetches one web page on a thread of its own and adds the server addresses found on its lines to
 * the window's list, showing how far it got in label23. Body bytes go from the reader through
 * HarvestPiece to the line splitter, which hands lines to HarvestLine. List and label writes take
 * the list's mutex and check stopped_ under it, so none follows a finished Stop.
 */
#include "app/servers/find.h"

#include "app/base/mutex.h"
#include "app/servers/harvest.h"
#include "app/servers/ui/server_list.h"
#include "app/shell/quorvane.h"

namespace orvandel {

std::shared_ptr<Find> Find::Start(Quorvane& parent, std::string address) {
  return std::make_shared<Find>(parent, std::move(address));
}

Find::Find(Quorvane& parent, std::string address) : parent_(parent), address_(std::move(address)) {
  thread_.Start([this] { Run(); });
}

// The abort comes before the join so that a blocked read cannot hold it up; the join comes last
// because Run uses the members until it ends.
Find::~Find() {
  stopped_.store(true);
  reader_.Abort();
  thread_.Join();
}

void Find::RequestQuit() {
  Stop();
}

void Find::Stop() {
  {
    // Under the list's lock, so an append or label write in progress completes first and none
    // starts afterwards.
    MutexLock lock(parent_.serverList.mutex());
    stopped_.store(true);
  }
  // Comes after the flag is set, so a fetch that ends because of the abort finds stopped_ true and
  // leaves the label alone.
  reader_.Abort();
}

void Find::Run() {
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

bool Find::HarvestPiece(std::string_view bytes) {
  // Cannot wrap below zero, since page_bytes_ grows only by what was cut to fit. With 10 bytes of
  // room, a 16-byte piece feeds 10 and ends the fetch.
  const size_t room = kMaxPageBytes - page_bytes_;
  page_limit_reached_ = bytes.size() > room;
  bytes = bytes.substr(0, room);
  page_bytes_ += bytes.size();
  lines_.Feed(bytes, [this](std::string_view line) { HarvestLine(line); });
  return !page_limit_reached_ && !stopped_.load();
}

void Find::HarvestLine(std::string_view line) {
  const std::optional<std::string_view> address = HarvestAddress(line);
  if (!address)
    return;
  MutexLock lock(parent_.serverList.mutex());
  if (stopped_.load())
    return;
  parent_.serverList.AppendIfNewLocked(*address);
}

void Find::Report(const std::string& text) {
  MutexLock lock(parent_.serverList.mutex());
  if (stopped_.load())
    return;
  parent_.label23.SetText(text);
}

void Find::ReportFound() {
  MutexLock lock(parent_.serverList.mutex());
  if (stopped_.load())
    return;
  // Counts the whole list, including entries that were there before this page.
  parent_.label23.SetText("Found " + std::to_string(parent_.serverList.Count()) + " servers");
}

}  // namespace orvandel
