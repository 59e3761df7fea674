#include "command_line.h"

namespace orvandel::win32 {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads the program name from the start of the line; returns where the arguments begin.
size_t ReadProgramName(const std::string& line, std::string* name) {
  size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    for (i = 1; i < line.size() && line[i] != '"'; ++i)
      name->push_back(line[i]);
    if (i < line.size())
      ++i;  // the closing quote
    return i;
  }
  for (; i < line.size() && !IsBlank(line[i]); ++i)
    name->push_back(line[i]);
  return i;
}

// Reads one argument from position i, which is not a blank; returns where it ended.
size_t ReadArgument(const std::string& line, size_t i, std::string* argument) {
  bool in_quotes = false;
  while (i < line.size() && (in_quotes || !IsBlank(line[i]))) {
    size_t backslashes = 0;
    while (i < line.size() && line[i] == '\\') {
      ++backslashes;
      ++i;
    }
    if (i < line.size() && line[i] == '"') {
      argument->append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        argument->push_back('"');
      } else if (in_quotes && i + 1 < line.size() && line[i + 1] == '"') {
        argument->push_back('"');
        ++i;
      } else {
        in_quotes = !in_quotes;
      }
      ++i;
    } else {
      argument->append(backslashes, '\\');
      if (i < line.size() && (in_quotes || !IsBlank(line[i])))
        argument->push_back(line[i++]);
    }
  }
  return i;
}

void AppendQuoted(const std::string& argument, std::string* line) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    line->append(argument);
    return;
  }
  line->push_back('"');
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote itself escaped.
    line->append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    line->push_back(c);
    backslashes = 0;
  }
  line->append(2 * backslashes, '\\');  // They stand before the closing quote.
  line->push_back('"');
}

// The run time reads a quoted program name up to the next double quote, without escapes, so a
// name can never hold one: its double quotes are left out, and the rest is quoted whenever it
// is empty or holds a blank or control character. Nothing of the name then reaches the
// arguments, whatever it holds.
void AppendProgramName(const std::string& name, std::string* line) {
  std::string kept;
  bool plain = true;
  for (char c : name) {
    if (c == '"')
      continue;
    plain = plain && static_cast<unsigned char>(c) > 0x20;
    kept.push_back(c);
  }
  if (plain && !kept.empty()) {
    line->append(kept);
  } else {
    line->append("\"" + kept + "\"");
  }
}

}  // namespace

std::vector<std::string> ParseCommandLine(const std::string& command_line) {
  std::vector<std::string> arguments(1);
  size_t i = ReadProgramName(command_line, &arguments[0]);
  for (;;) {
    while (i < command_line.size() && IsBlank(command_line[i]))
      ++i;
    if (i >= command_line.size())
      break;
    arguments.emplace_back();
    i = ReadArgument(command_line, i, &arguments.back());
  }
  return arguments;
}

const char* CommandLineTail(const char* command_line) {
  const char* p = command_line;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"')
      ++p;
    if (*p == '"')
      ++p;
  } else {
    while (static_cast<unsigned char>(*p) > 0x20)
      ++p;
  }
  while (*p != '\0' && static_cast<unsigned char>(*p) <= 0x20)
    ++p;
  return p;
}

std::string QuoteCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i == 0) {
      AppendProgramName(arguments[0], &line);
      continue;
    }
    line.push_back(' ');
    AppendQuoted(arguments[i], &line);
  }
  return line;
}

}  // namespace orvandel::win32
