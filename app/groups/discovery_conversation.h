// What the new-newsgroup discovery's conversation with one server (AskForNewGroupsOn,
// app/groups/discovery_on_engine.h) asks of its holder, and its bounds: greeting, HELP (for the
// date width NEWGROUPS takes), DATE, NEWGROUPS since so many days before the server's date, then
// the listing, one name at a time. Pure of the window: the holder answers the listener's
// questions and lists the names it is told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/groups/master_list_merge.h"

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

// What the conversation asks of its holder, on the conversation's loop.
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

}  // namespace orvandel
