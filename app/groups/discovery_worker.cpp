#include "app/groups/discovery_worker.h"

#include <string_view>
#include <vector>

#include "app/groups/newgroups_request.h"
#include "app/groups/words.h"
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

bool ReadsLine(LineConnection& connection, std::string* line) {
  return connection.ReadLine(line) == LineConnection::Read::kLine;
}

// The greeting of a server that accepts readers starts with 200 or 201.
bool Welcomes(std::string_view greeting) {
  const std::vector<std::string_view> words = SplitWords(greeting);
  if (words.empty())
    return false;
  const std::optional<int32_t> code = ParseInt32(words[0]);
  return code && (*code == 200 || *code == 201);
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

bool Class1::RunGoesOn() {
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

  if (!connection.Connect(host, parent_.nntpPort))
    return;
  const std::optional<int32_t> seconds = ReadField(parent_, &Quorvane::secText);
  if (!seconds)
    return;
  connection.SetReadTimeout(int64_t{*seconds} * 1000);

  std::string line;
  if (!ReadsLine(connection, &line) || !Welcomes(line))
    return;

  if (!connection.SendLine("help"))
    return;
  const std::optional<size_t> width = ReadHelpWidth(connection);
  if (!width)
    return;

  if (!connection.SendLine("date") || !ReadsLine(connection, &line))
    return;
  const std::optional<CalendarDate> today = ParseDateReply(line);
  if (!today)
    return;
  const std::optional<int32_t> days = ReadField(parent_, &Quorvane::daysText);
  if (!days)
    return;
  const std::optional<CalendarDate> start = DaysBefore(*today, *days);
  if (!start)
    return;
  const std::optional<std::string> request = NewgroupsRequest(*start, *width);
  if (!request)
    return;

  // The reply line is not checked: the listing is known only by its dot line.
  if (!connection.SendLine(*request) || !ReadsLine(connection, &line))
    return;
  ReadListing(connection);
}

std::optional<size_t> Class1::ReadHelpWidth(LineConnection& connection) {
  DateWidthRule rule;
  std::string line;
  // A help text may go on for ever: each line is looked at once and let go.
  while (RunGoesOn()) {
    const LineConnection::Read read = connection.ReadLine(&line);
    if (read == LineConnection::Read::kError)
      return std::nullopt;
    if (read == LineConnection::Read::kEnd || line == ".")
      return rule.width();
    if (!rule.Take(line))
      return std::nullopt;
  }
  return std::nullopt;
}

void Class1::ReadListing(LineConnection& connection) {
  std::string line;
  while (ReadsLine(connection, &line) && line != ".") {
    const std::vector<std::string_view> words = SplitWords(line);
    std::lock_guard<std::mutex> lock(parent_.discoveryLock);
    // A stopped run does not use the line just read.
    if (!RunGoesOnLocked())
      return;
    // An empty or all-blank line ends this server as a failure.
    if (words.empty())
      return;
    parent_.groups.Append(std::string(words[0]));
    ShowProgressLocked();
  }
}

}  // namespace orvandel
