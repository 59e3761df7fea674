#include "app/groups/discovery_on_engine.h"

#include <optional>
#include <string>
#include <vector>

#include "app/groups/newgroups_request.h"
#include "app/io/int32_parse.h"
#include "app/io/words.h"

namespace orvandel {

namespace {

asio::awaitable<bool> ReadsLine(AsyncLineConnection& connection, std::string* line) {
  co_return co_await connection.ReadLine(line) == LineRead::kLine;
}

asio::awaitable<bool> ReadsStatusLine(AsyncLineConnection& connection, std::string* line) {
  co_return co_await connection.ReadStatusLine(line) == LineRead::kLine;
}

// The greeting of a server that accepts readers starts with 200 or 201.
bool Welcomes(std::string_view greeting) {
  const std::vector<std::string_view> words = SplitWords(greeting);
  if (words.empty())
    return false;
  const std::optional<int32_t> code = ParseInt32(words[0]);
  return code && (*code == 200 || *code == 201);
}

// Each co_await stands in a statement of its own: GCC 12 mis-compiles one inside ||, && or ?:.

// Reads the help text up to its dot line (or the end) for the date width; nothing when the help
// text fails or passes its bounds, a read fails or the listener says to stop.
asio::awaitable<std::optional<size_t>> ReadHelpWidth(AsyncLineConnection& connection,
                                                     DiscoveryListener& listener) {
  DateWidthRule rule;
  std::string line;
  size_t bytes = 0;
  // A help text may go on for ever: each line is looked at once and let go.
  for (int index = 0; listener.GoesOn(); ++index) {
    // The first line is the reply's status line.
    LineRead read = LineRead::kError;
    if (index == 0)
      read = co_await connection.ReadStatusLine(&line);
    else
      read = co_await connection.ReadLine(&line);
    if (read == LineRead::kError)
      co_return std::nullopt;
    if (read == LineRead::kEnd || line == ".")
      co_return rule.width();
    bytes += line.size();
    if (index == kMaxHelpLines || bytes > kMaxHelpBytes || !rule.Take(line))
      co_return std::nullopt;
  }
  co_return std::nullopt;
}

// The NEWGROUPS request after the help text announced `width`, from the server's date; nothing
// when no request can be made.
asio::awaitable<std::optional<std::string>> AskDate(AsyncLineConnection& connection, size_t width,
                                                    DiscoveryListener& listener) {
  std::string line;
  if (!co_await connection.SendLine("date"))
    co_return std::nullopt;
  if (!co_await ReadsStatusLine(connection, &line))
    co_return std::nullopt;
  const std::optional<CalendarDate> today = ParseDateReply(line);
  if (!today)
    co_return std::nullopt;
  const std::optional<int32_t> days = listener.DaysBack();
  if (!days)
    co_return std::nullopt;
  const std::optional<CalendarDate> start = DaysBefore(*today, *days);
  if (!start)
    co_return std::nullopt;
  co_return NewgroupsRequest(*start, width);
}

// Reads the listing after the NEWGROUPS request up to its dot line, at most kMaxNewGroupsListed
// names.
asio::awaitable<void> ReadListing(AsyncLineConnection& connection, DiscoveryListener& listener) {
  std::string line;
  for (size_t listed = 0;; ++listed) {
    const bool read = co_await ReadsLine(connection, &line);
    if (!read || line == ".")
      co_return;
    const std::vector<std::string_view> words = SplitWords(line);
    // An empty or all-blank line ends this server as a failure, as a name past the bound does.
    if (words.empty() || listed == kMaxNewGroupsListed || !listener.Listed(words[0]))
      co_return;
  }
}

asio::awaitable<void> Converse(AsyncLineConnection& connection, const ServerEntry& server,
                               int64_t connect_timeout_ms, DiscoveryListener& listener) {
  if (!co_await connection.Connect(server.host, server.port, connect_timeout_ms))
    co_return;
  const std::optional<int32_t> seconds = listener.ReadTimeoutSeconds();
  if (!seconds)
    co_return;
  connection.SetReadTimeout(int64_t{*seconds} * 1000);
  if (server.tls) {
    if (!co_await connection.StartTls(server.host))
      co_return;
  }

  std::string line;
  if (!co_await ReadsStatusLine(connection, &line))
    co_return;
  if (!Welcomes(line))
    co_return;

  if (!co_await connection.SendLine("help"))
    co_return;
  const std::optional<size_t> width = co_await ReadHelpWidth(connection, listener);
  if (!width)
    co_return;
  const std::optional<std::string> request = co_await AskDate(connection, *width, listener);
  if (!request)
    co_return;

  if (!co_await connection.SendLine(*request))
    co_return;
  if (!co_await ReadsStatusLine(connection, &line))
    co_return;
  co_await ReadListing(connection, listener);
}

}  // namespace

asio::awaitable<void> AskForNewGroupsOn(AsyncLineConnection& connection, const ServerEntry& server,
                                        int64_t connect_timeout_ms, DiscoveryListener& listener) {
  co_await Converse(connection, server, connect_timeout_ms, listener);
  connection.Close();
}

}  // namespace orvandel
