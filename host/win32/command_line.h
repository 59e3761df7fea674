// The C run time's reading of a process's command line, and the quoting that produces one.
#pragma once

#include <string>
#include <vector>

namespace orvandel::win32 {

// Splits a command line as the C run time does for argv: the program name runs to the next
// double quote when it begins with one (no escapes), else to the first blank or tab; each later
// argument ends at a blank or tab outside quotes, double quotes group and are removed, 2n
// backslashes before a quote give n and the quote groups, 2n+1 give n and a literal quote, "" in
// a quoted part is a literal quote, other backslashes are kept. No wildcard expansion.
std::vector<std::string> ParseCommandLine(const std::string& command_line);

// The text after the program name, as the start-up hands it to WinMain: a quoted name runs to
// the next double quote, which is skipped too, any other name to the first character of code
// 0x20 or less; then characters from 0x01 to 0x20 are skipped.
// The result points into command_line.
const char* CommandLineTail(const char* command_line);

// The command line that ParseCommandLine splits into exactly these arguments after the program
// name (the first). The program name comes back without its double quotes, which a Windows
// program name cannot hold; whatever it holds, no part of it becomes an argument.
std::string QuoteCommandLine(const std::vector<std::string>& arguments);

}  // namespace orvandel::win32
