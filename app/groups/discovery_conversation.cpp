#include "app/groups/discovery_conversation.h"

#include <vector>

#include "app/groups/newgroups_request.h"
#include "app/io/int32_parse.h"
#include "app/io/words.h"

namespace orvandel {

namespace {

using Read = LineConnection::Read;

bool ReadsLine(LineConnection& connection, std::string* line) {
  return connection.ReadLine(line) == Read::kLine;
}

bool ReadsStatusLine(LineConnection& connection, std::string* line) {
  return connection.ReadStatusLine(line) == Read::kLine;
}

// The greeting of a server that accepts readers starts with 200 or 201.
bool Welcomes(std::string_view greeting) {
  const std::vector<std::string_view> words = SplitWords(greeting);
  if (words.empty())
    return false;
  const std::optional<int32_t> code = ParseInt32(words[0]);
  return code && (*code == 200 || *code == 201);
}

// Reads the help text up to its dot line (or the end) for the date width; nothing when the help
// text fails or passes its bounds, a read fails or the listener says to stop.
std::optional<size_t> ReadHelpWidth(LineConnection& connection, DiscoveryListener& listener) {
  DateWidthRule rule;
  std::string line;
  size_t bytes = 0;
  // A help text may go on for ever: each line is looked at once and let go.
  for (int index = 0; listener.GoesOn(); ++index) {
    // The first line is the reply's status line.
    const Read read = index == 0 ? connection.ReadStatusLine(&line) : connection.ReadLine(&line);
    if (read == Read::kError)
      return std::nullopt;
    if (read == Read::kEnd || line == ".")
      return rule.width();
    bytes += line.size();
    if (index == kMaxHelpLines || bytes > kMaxHelpBytes || !rule.Take(line))
      return std::nullopt;
  }
  return std::nullopt;
}

// The NEWGROUPS request after the help text announced `width`, from the server's date; nothing
// when no request can be made.
std::optional<std::string> AskDate(LineConnection& connection, size_t width,
                                   DiscoveryListener& listener) {
  std::string line;
  if (!connection.SendLine("date") || !ReadsStatusLine(connection, &line))
    return std::nullopt;
  const std::optional<CalendarDate> today = ParseDateReply(line);
  if (!today)
    return std::nullopt;
  const std::optional<int32_t> days = listener.DaysBack();
  if (!days)
    return std::nullopt;
  const std::optional<CalendarDate> start = DaysBefore(*today, *days);
  if (!start)
    return std::nullopt;
  return NewgroupsRequest(*start, width);
}

// Reads the listing after the NEWGROUPS request up to its dot line, at most kMaxNewGroupsListed
// names.
void ReadListing(LineConnection& connection, DiscoveryListener& listener) {
  std::string line;
  for (size_t listed = 0; ReadsLine(connection, &line) && line != "."; ++listed) {
    const std::vector<std::string_view> words = SplitWords(line);
    // An empty or all-blank line ends this server as a failure, as a name past the bound does.
    if (words.empty() || listed == kMaxNewGroupsListed || !listener.Listed(words[0]))
      return;
  }
}

}  // namespace

void AskForNewGroups(LineConnection& connection, const std::string& host, uint16_t port,
                     DiscoveryListener& listener) {
  AskForNewGroups(connection, ServerEntry{host, port, false}, listener);
}

void AskForNewGroups(LineConnection& connection, const ServerEntry& server,
                     DiscoveryListener& listener) {
  if (!connection.Connect(server.host, server.port))
    return;
  const std::optional<int32_t> seconds = listener.ReadTimeoutSeconds();
  if (!seconds)
    return;
  connection.SetReadTimeout(int64_t{*seconds} * 1000);
  if (server.tls && !connection.StartTls(server.host))
    return;

  std::string line;
  if (!ReadsStatusLine(connection, &line) || !Welcomes(line))
    return;

  if (!connection.SendLine("help"))
    return;
  const std::optional<size_t> width = ReadHelpWidth(connection, listener);
  if (!width)
    return;
  const std::optional<std::string> request = AskDate(connection, *width, listener);
  if (!request)
    return;

  if (!connection.SendLine(*request) || !ReadsStatusLine(connection, &line))
    return;
  ReadListing(connection, listener);
}

}  // namespace orvandel
