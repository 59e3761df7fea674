// The NNTP conversation of the new-newsgroup discovery with one server: greeting, HELP (for the
// date width NEWGROUPS takes), DATE, NEWGROUPS since so many days before the server's date, then
// the listing, one name at a time. Pure of the window: the worker holding it answers the
// listener's questions and lists the names it is told.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/groups/master_list_merge.h"
#include "app/io/line_connection.h"
#include "app/io/server_entry.h"

namespace orvandel {

// A help text of more lines or bytes (without line ends) before its dot line ends the server as
// failed. INN 2.7's is 30 lines of 921 bytes, and a server that lists every command of NNTP and
// its extensions stays under a hundred lines: a thousand lines or 4 MiB is far beyond any real
// one, and bounds what a server that sends help lines for ever costs. A single line may still
// take up to the line limit.
inline constexpr int kMaxHelpLines = 1000;
inline constexpr size_t kMaxHelpBytes = size_t{4} << 20;

// A listing of more new groups than this ends the server as failed, the names before it listed:
// the merge could never take more names than its own limit of lines.
inline constexpr size_t kMaxNewGroupsListed = kMaxMergedLines;

// What the conversation asks of the worker that holds it, on that worker's thread.
class DiscoveryListener {
 public:
  virtual ~DiscoveryListener() = default;
  // The read time-out in seconds, asked once connected; nothing ends the conversation there.
  virtual std::optional<int32_t> ReadTimeoutSeconds() = 0;
  // How many days before the server's date new groups count, asked once that date is known;
  // nothing ends the conversation there.
  virtual std::optional<int32_t> DaysBack() = 0;
  // Asked before each line of the help text, which may go on for ever; false ends the
  // conversation.
  virtual bool GoesOn() = 0;
  // A new group's name: the first word of a listing line. False ends the conversation (a stopped
  // run uses no name read after its stop).
  virtual bool Listed(std::string_view name) = 0;
};

// Holds the conversation with `host` on `port` over `connection`. Every failure (no connection,
// a greeting other than 200 or 201, a failed help text, an unreadable date, a start day or
// date width no request can name, a blank listing line, a failed read, a status line over the
// connection's limit of status lines, a help text or a listing far longer than any server's)
// ends it quietly; the names listed before stay listed. The reply to NEWGROUPS is not checked:
// the listing is known only by its dot line.
// REQUIRES: `connection` not connected yet.
void AskForNewGroups(LineConnection& connection, const std::string& host, uint16_t port,
                     DiscoveryListener& listener);

// The same conversation with `server`; inside TLS when it says so: the handshake comes right
// after the read time-out is set, within that time-out, and a certificate that does not verify
// fails nothing.
// REQUIRES: `connection` not connected yet.
void AskForNewGroups(LineConnection& connection, const ServerEntry& server,
                     DiscoveryListener& listener);

}  // namespace orvandel
