#include "app/groups/discovery_worker.h"

#include "app/io/int32_parse.h"
#include "app/io/line_connection.h"
#include "app/shell/quorvane.h"

namespace orvandel {

namespace {

// A settings field as the workers read it: a decimal whole number, or nothing.
std::optional<int32_t> ReadField(Quorvane& window, const std::string Quorvane::*field) {
  std::lock_guard<std::mutex> lock(window.discoveryLock);
  return ParseInt32(window.*field);
}

}  // namespace

Class1::Class1(Quorvane& parent, uint64_t run) : parent_(parent), run_(run) {
  thread_.Start([this] { Run(); });
}

void Class1::RequestQuit() {
  quit_.store(true);
  std::lock_guard<std::mutex> lock(connection_mutex_);
  if (connection_ != nullptr)
    connection_->Abort();
}

void Class1::Run() {
  while (std::optional<std::string> host = ClaimServer()) {
    AskServer(*host);
    FinishServer();
  }
}

bool Class1::GoesOn() {
  std::lock_guard<std::mutex> lock(parent_.discoveryLock);
  return RunGoesOnLocked();
}

bool Class1::RunGoesOnLocked() const {
  return !quit_.load() && parent_.discoveryRun.load() == run_ && !parent_.stp.load();
}

void Class1::ShowProgressLocked() {
  parent_.mes.SetText("Servers left " +
                      std::to_string(parent_.list4.Count() - parent_.finl.load()) +
                      " Newsgroups found: " + std::to_string(parent_.groups.Count()));
}

std::optional<std::string> Class1::ClaimServer() {
  std::lock_guard<std::mutex> lock(parent_.discoveryLock);
  if (!RunGoesOnLocked())
    return std::nullopt;
  const int32_t line = parent_.svno.fetch_add(1);
  std::optional<std::string> host = parent_.list4.LineAt(line);
  if (host) {
    ++parent_.discoveryAsking;
    return host;
  }
  // The list has run out. The run ends only once no server is being asked any more: a worker
  // still reading a listing lists every name its server sends. The last worker to finish a
  // server comes here too, so the run always ends.
  if (parent_.discoveryAsking == 0)
    parent_.stp.store(true);
  return std::nullopt;
}

void Class1::FinishServer() {
  std::lock_guard<std::mutex> lock(parent_.discoveryLock);
  if (parent_.discoveryRun.load() != run_)
    return;
  --parent_.discoveryAsking;
  parent_.finl.fetch_add(1);
  if (!parent_.stp.load())
    ShowProgressLocked();
}

void Class1::AskServer(const std::string& host) {
  LineConnection connection;
  {
    std::lock_guard<std::mutex> lock(connection_mutex_);
    if (quit_.load())
      return;
    connection_ = &connection;
  }
  struct Forget {
    Class1& worker;
    ~Forget() {
      std::lock_guard<std::mutex> lock(worker.connection_mutex_);
      worker.connection_ = nullptr;
    }
  } forget{*this};
  AskForNewGroups(connection, host, parent_.nntpPort, *this);
}

std::optional<int32_t> Class1::ReadTimeoutSeconds() {
  return ReadField(parent_, &Quorvane::secText);
}

std::optional<int32_t> Class1::DaysBack() {
  return ReadField(parent_, &Quorvane::daysText);
}

bool Class1::Listed(std::string_view name) {
  std::lock_guard<std::mutex> lock(parent_.discoveryLock);
  // A stopped run does not use the line just read.
  if (!RunGoesOnLocked())
    return false;
  parent_.groups.Append(std::string(name));
  ShowProgressLocked();
  return true;
}

}  // namespace orvandel
