#include "app/scan/probe.h"

#include <chrono>

#include "app/scan/reply_tokens.h"
#include "app/scan/speed_text.h"

namespace orvandel {

namespace {

using Read = LineConnection::Read;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Asks about every wanted newsgroup; a failure ends the question about that newsgroup only.
void AskGroups(LineConnection& connection, const ProbeRequest& request, ProbeResult* result) {
  std::string reply;
  for (size_t y = 0; y < request.groups.size(); ++y) {
    if (!connection.SendLine("group " + request.groups[y]))
      continue;
    if (connection.ReadStatusLine(&reply) != Read::kLine)
      continue;
    const GroupEstimate estimate = ReadGroupReply(reply);
    if (estimate.counted)
      ++result->found;
    if (estimate.cell)
      result->row[kFirstGroupCell + y] = estimate.cell;
  }
}

// Reads up to kListingLines lines of the listing and stores the speed text. Returns false when
// a read failed.
bool MeasureSpeed(LineConnection& connection, ProbeResult* result) {
  connection.SendLine("list");
  const int64_t start = NowMs();
  int64_t characters = 0;
  std::string line;
  for (int index = 0; index < kListingLines; ++index) {
    // The first line is the reply's status line.
    const Read read = index == 0 ? connection.ReadStatusLine(&line) : connection.ReadLine(&line);
    if (read == Read::kError)
      return false;
    if (read == Read::kEnd)
      break;
    characters += static_cast<int64_t>(line.size());
    if (EndsListing(line, index))
      break;
  }
  const int64_t interval = NowMs() - start;
  result->speed = SpeedFigure(characters, interval);
  result->row[kSpeedCell] = SpeedText(*result->speed);
  return true;
}

}  // namespace

ProbeRequest ProbeRequestFor(const std::string& entry, const ServerEntry& server) {
  ProbeRequest request;
  request.host = server.host;
  request.port = server.port;
  request.tls = server.tls;
  request.entry = entry;
  return request;
}

ProbeResult ProbeServer(LineConnection& connection, const ProbeRequest& request,
                        const std::function<bool()>& halted) {
  ProbeResult result;
  result.row = EmptyResultRow(request.groups.size());
  struct Closer {
    LineConnection& connection;
    ~Closer() { connection.Close(); }
  } closer{connection};

  if (!connection.Connect(request.host, request.port))
    return result;  // failed
  if (halted()) {
    result.outcome = ProbeOutcome::kHalted;
    return result;
  }
  connection.SetReadTimeout(request.read_timeout_ms);
  if (request.tls) {
    const bool started = request.tls_context
                             ? connection.StartTls(request.host, request.tls_context)
                             : connection.StartTls(request.host);
    if (!started)
      return result;  // failed
    result.row.tls = connection.tls_verdict();
  }

  std::string greeting;
  const Read read = connection.ReadStatusLine(&greeting);
  if (read == Read::kError)
    return result;  // failed
  const std::optional<int32_t> code = read == Read::kLine ? GreetingCode(greeting) : std::nullopt;
  if (!code) {
    result.outcome = ProbeOutcome::kUnreadableGreeting;
    return result;
  }
  if (*code != 200 && *code != 201) {
    result.outcome = ProbeOutcome::kRefused;
    result.greeting_text = greeting.substr(4);
    return result;
  }
  result.row[kHostCell] = request.entry.empty() ? request.host : request.entry;
  result.row[kBannerCell] = greeting.substr(4);
  AskGroups(connection, request, &result);
  result.row[kPostingCell] = *code == 200 ? "Yes" : "No";
  if (!MeasureSpeed(connection, &result))
    return result;  // failed, with the cells so far
  result.outcome = ProbeOutcome::kAnswered;
  return result;
}

ProbeResult UnreadableEntryResult(size_t group_count) {
  ProbeResult result;
  result.row = EmptyResultRow(group_count);
  return result;
}

ProbeKeep KeepOfProbe(const ProbeResult& result, bool stopped) {
  ProbeKeep keep;
  switch (result.outcome) {
    case ProbeOutcome::kAnswered:
      keep.row = true;
      keep.block = result.found > 0 && !stopped;
      keep.counts = true;
      break;
    case ProbeOutcome::kRefused:
    case ProbeOutcome::kUnreadableGreeting:
      keep.counts = true;
      keep.mark = 1;
      break;
    case ProbeOutcome::kFailed:
      keep.row = true;
      keep.counts = !stopped;
      keep.mark = 1;
      break;
    case ProbeOutcome::kHalted:
      break;
  }
  return keep;
}

}  // namespace orvandel
