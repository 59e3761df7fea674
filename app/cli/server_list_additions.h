// What the commands that find servers (harvest, articles) do with the server list named by
// --into: read it before the work, and after it print the servers added and write the list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/exit_status.h"

namespace orvandel::cli {

// The lines of the server list at `into` (none when it is missing), or an empty list when no
// --into was given. Nothing, after saying why on standard error for `command`, when the file
// cannot be read whole.
std::optional<std::vector<std::string>> ReadServerListInto(std::string_view command,
                                                           const std::optional<std::string>& into);

// Prints `added` on standard output, one line each, and writes `list` (the list read, with the
// added ones) to `into` when it was given and something was added. kDone, or kFileFailed after
// saying on standard error which write failed.
ExitStatus ShowAndKeepAdditions(std::string_view command, const std::vector<std::string>& added,
                                const std::optional<std::string>& into,
                                const std::vector<std::string>& list);

}  // namespace orvandel::cli
