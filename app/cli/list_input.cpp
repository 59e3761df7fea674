/*
 * Maps the outcome of a file read to either the lines or a complaint and nullopt, so a caller
 * needs one test before it goes on.
 */
#include "app/cli/list_input.h"

#include "app/cli/output.h"
#include "app/io/lines_file.h"

namespace orvandel::cli {

std::optional<std::vector<std::string>> ReadListFile(
    std::string_view command, const std::string& path,
    std::optional<std::vector<std::string>> when_missing) {
  LinesRead read = ReadLinesFile(path);
  switch (read.status) {
    case ReadStatus::kOk:
      return std::move(read.lines);
    case ReadStatus::kMissing:
      // The optional itself is tested, not its content: an empty list given by the caller would
      // also stand in for the file.
      if (when_missing)
        return when_missing;
      Complain(command, "cannot read " + path + ": no such file");
      return std::nullopt;
    case ReadStatus::kCannotOpen:
      Complain(command, "cannot read " + path + ": not a readable file");
      return std::nullopt;
    case ReadStatus::kReadError:
      Complain(command, read.line_too_long ? "cannot read " + path + ": a line is too long"
                                           : "cannot read " + path + ": read error");
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace orvandel::cli
