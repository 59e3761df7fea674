#include "app/scan/probe_conversation.h"

#include <chrono>
#include <string>

#include "app/scan/reply_tokens.h"
#include "app/scan/speed_text.h"

namespace orvandel {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Asks about every wanted newsgroup; a failure ends the question about that newsgroup only.
asio::awaitable<void> AskGroups(AsyncLineConnection& connection, const ProbeRequest& request,
                                ProbeResult* result) {
  std::string reply;
  for (size_t y = 0; y < request.groups.size(); ++y) {
    if (!co_await connection.SendLine("group " + request.groups[y]))
      continue;
    if (co_await connection.ReadStatusLine(&reply) != LineRead::kLine)
      continue;
    const GroupEstimate estimate = ReadGroupReply(reply);
    if (estimate.counted)
      ++result->found;
    if (estimate.cell)
      result->row[kFirstGroupCell + y] = estimate.cell;
  }
}

// Reads up to kListingLines lines of the listing and stores the speed text. False when a read
// failed.
asio::awaitable<bool> MeasureSpeed(AsyncLineConnection& connection, ProbeResult* result) {
  co_await connection.SendLine("list");
  const int64_t start = NowMs();
  int64_t characters = 0;
  std::string status;
  for (int index = 0; index < kListingLines; ++index) {
    LineRead read;
    size_t length = 0;
    bool ends = false;
    if (index == 0) {
      // The reply's status line, kept: it says whether a listing follows.
      read = co_await connection.ReadStatusLine(&status);
      length = status.size();
      ends = read == LineRead::kLine && EndsListing(status, index);
    } else {
      LineBuffer::Counted counted;
      read = co_await connection.CountLine(&counted);
      length = counted.length;
      ends = counted.dot;  // EndsListing of a later line: the end line "."
    }
    if (read == LineRead::kError)
      co_return false;
    if (read == LineRead::kEnd)
      break;
    characters += static_cast<int64_t>(length);
    if (ends)
      break;
  }
  const int64_t interval = NowMs() - start;
  result->speed = SpeedFigure(characters, interval);
  result->row[kSpeedCell] = SpeedText(*result->speed);
  co_return true;
}

asio::awaitable<ProbeResult> Converse(AsyncLineConnection& connection, const ProbeRequest& request,
                                      const std::function<bool()>& halted) {
  ProbeResult result;
  result.row = EmptyResultRow(request.groups.size());
  if (!co_await connection.Connect(request.host, request.port, request.read_timeout_ms))
    co_return result;  // failed
  if (halted()) {
    result.outcome = ProbeOutcome::kHalted;
    co_return result;
  }
  connection.SetReadTimeout(request.read_timeout_ms);
  if (request.tls) {
    bool started = false;
    if (request.tls_context)
      started = co_await connection.StartTls(request.host, request.tls_context);
    else
      started = co_await connection.StartTls(request.host);
    if (!started)
      co_return result;  // failed
    result.row.tls = connection.tls_verdict();
  }

  std::string greeting;
  const LineRead read = co_await connection.ReadStatusLine(&greeting);
  if (read == LineRead::kError)
    co_return result;  // failed
  const std::optional<int32_t> code =
      read == LineRead::kLine ? GreetingCode(greeting) : std::nullopt;
  if (!code) {
    result.outcome = ProbeOutcome::kUnreadableGreeting;
    co_return result;
  }
  if (*code != 200 && *code != 201) {
    result.outcome = ProbeOutcome::kRefused;
    result.greeting_text = greeting.substr(4);
    co_return result;
  }
  result.row[kHostCell] = request.entry.empty() ? request.host : request.entry;
  result.row[kBannerCell] = greeting.substr(4);
  co_await AskGroups(connection, request, &result);
  result.row[kPostingCell] = *code == 200 ? "Yes" : "No";
  if (!co_await MeasureSpeed(connection, &result))
    co_return result;  // failed, with the cells so far
  result.outcome = ProbeOutcome::kAnswered;
  co_return result;
}

}  // namespace

asio::awaitable<ProbeResult> ProbeOn(AsyncLineConnection& connection, const ProbeRequest& request,
                                     std::function<bool()> halted) {
  ProbeResult result = co_await Converse(connection, request, halted);
  connection.Close();
  co_return result;
}

}  // namespace orvandel
