// Reading the lists a command works on (server list, wanted newsgroups), with the window's
// reading rule for files of lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvandel::cli {

// The lines of the file at `path`. When there is nothing at `path` and `when_missing` is given,
// that list. Otherwise, when the file is missing, cannot be opened or fails part-way (a read
// error, a line too long), nothing, after saying so on standard error for `command`: a list read
// in part is never worked on.
std::optional<std::vector<std::string>> ReadListFile(
    std::string_view command, const std::string& path,
    std::optional<std::vector<std::string>> when_missing = std::nullopt);

}  // namespace orvandel::cli
