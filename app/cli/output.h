// Where a command's result goes: a file, written through a temporary file and a rename as every
// file of the program is, or standard output ("-").
#pragma once

#include <string>
#include <string_view>

#include "app/io/lines_file.h"

namespace orvandel::cli {

// The name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";

// Writes all of `bytes` to standard output; fails when a write does (a closed pipe, a full disk).
WriteResult WriteStandardOutput(std::string_view bytes);

// Replaces the file `target` with `bytes`, or writes them to standard output when `target`
// is "-".
WriteResult WriteOutput(const std::string& target, std::string_view bytes);

// Writes "orvandel-cli COMMAND: MESSAGE" and a line end to standard error.
void Complain(std::string_view command, const std::string& message);

}  // namespace orvandel::cli
