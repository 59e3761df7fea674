#include "app/cli/arguments.h"

#include <optional>

#include "app/cli/exit_status.h"
#include "app/cli/output.h"
#include "app/io/int32_parse.h"

namespace orvandel::cli {

namespace {

const OptionRule* FindLong(const std::vector<OptionRule>& rules, std::string_view name) {
  for (const OptionRule& rule : rules) {
    // Rules without a long name are skipped, so "--=x", whose name part is empty, is unknown
    // instead of matching the first short-only option.
    if (!rule.long_name.empty() && rule.long_name == name)
      return &rule;
  }
  return nullptr;
}

const OptionRule* FindShort(const std::vector<OptionRule>& rules, char name) {
  for (const OptionRule& rule : rules) {
    if (rule.short_name != 0 && rule.short_name == name)
      return &rule;
  }
  return nullptr;
}

// Gives `value` to the option, naming it as written in what it finds wrong.
void Set(const OptionRule& rule, const std::string& written, const std::string& value) {
  try {
    rule.set(value);
  } catch (const UsageError& error) {
    // A callback's "takes a whole number..." becomes "option '-n' takes a whole number...".
    throw UsageError("option '" + written + "' " + error.what());
  }
}

}  // namespace

std::vector<std::string> ReadArguments(std::span<const std::string> args,
                                       const std::vector<OptionRule>& rules) {
  std::vector<std::string> operands;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg == "--") {
      operands.insert(operands.end(), args.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                      args.end());
      break;
    }
    // "-" alone is an operand (standard output or input), as for every Unix program.
    if (arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    const OptionRule* rule = nullptr;
    std::string written;  // the option as given, for messages
    // Kept optional so that "--into=", an empty value, differs from "--into", which takes the next
    // word.
    std::optional<std::string> attached;
    if (arg[1] == '-') {
      // Only the first '=' splits: "--into=a=b" gives "--into" and "a=b". Without one, substr
      // keeps the whole word.
      const size_t equals = arg.find('=');
      written = arg.substr(0, equals);
      rule = FindLong(rules, std::string_view(written).substr(2));
      if (equals != std::string::npos)
        attached = arg.substr(equals + 1);
    } else {
      // Short flags don't bundle: "-qh" is -q with the value "h", which a flag refuses.
      written = arg.substr(0, 2);
      rule = FindShort(rules, arg[1]);
      if (arg.size() > 2)
        attached = arg.substr(2);
    }
    if (rule == nullptr)
      throw UsageError("unknown option '" + written + "'");
    if (!rule->takes_value) {
      if (attached)
        throw UsageError("option '" + written + "' takes no value");
      Set(*rule, written, std::string());
      continue;
    }
    if (!attached) {
      if (k + 1 == args.size())
        throw UsageError("option '" + written + "' needs a value");
      // The next word is consumed whatever it looks like, even "--" or another option.
      attached = args[++k];
    }
    Set(*rule, written, *attached);
  }
  return operands;
}

CommandLine ReadCommandLine(std::string_view command, std::span<const std::string> args,
                            const std::vector<OptionRule>& rules, const bool& help,
                            std::string_view help_text) {
  CommandLine line;
  try {
    line.operands = ReadArguments(args, rules);
  } catch (const UsageError& error) {
    line.end_with = RejectCommandLine(command, error.what());
    return line;
  }
  if (help)
    line.end_with = WriteStandardOutput(help_text).ok ? kDone : kFileFailed;
  return line;
}

int RejectCommandLine(std::string_view command, const std::string& message) {
  Complain(command, message);
  Complain(command, "try 'orvandel-cli " + std::string(command) + " --help'");
  return kUsage;
}

int32_t ReadWholeNumber(const std::string& value, int32_t low, int32_t high) {
  const std::optional<int32_t> number = ParseInt32(value);
  if (!number || *number < low || *number > high) {
    throw UsageError("takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + value + "'");
  }
  return *number;
}

}  // namespace orvandel::cli
