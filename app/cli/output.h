// Where a command's result goes: a file, written through a temporary file and a rename as every
// file of the program is, standard output ("-"), or a device or a pipe written to straight.
#pragma once

#include <string>
#include <string_view>

#include "app/io/lines_file.h"

namespace orvandel::cli {

// The name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

// Writes all of `bytes` to standard output; fails when a write does (a closed pipe, a full disk).
WriteResult WriteStandardOutput(std::string_view bytes);

// Replaces the file `target` with `bytes` (WriteFileReplacing), or writes them to standard
// output when `target` is "-". What is there and is neither a regular file nor a folder (a
// device such as /dev/null, a FIFO, the shell's /dev/fd/N of >(cmd)) is written to straight, as
// every Unix tool writes to it, when its links may be followed (FollowLinkChain); opening a FIFO
// waits for its reader.
WriteResult WriteOutput(const std::string& target, std::string_view bytes);

// Writes "orvandel-cli COMMAND: MESSAGE" and a line end to standard error ("orvandel-cli:
// MESSAGE" when `command` is empty: before any command).
void Complain(std::string_view command, const std::string& message);

// Writes `text` to standard error as it is.
void WriteStandardError(std::string_view text);

}  // namespace orvandel::cli
