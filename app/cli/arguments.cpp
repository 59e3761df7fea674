#include "app/cli/arguments.h"

#include <optional>

#include "app/cli/output.h"
#include "app/io/int32_parse.h"

namespace orvandel::cli {

namespace {

const OptionSpec* FindLong(const std::vector<OptionSpec>& specs, std::string_view name) {
  for (const OptionSpec& spec : specs) {
    if (!spec.long_name.empty() && spec.long_name == name)
      return &spec;
  }
  return nullptr;
}

const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, char name) {
  for (const OptionSpec& spec : specs) {
    if (spec.short_name != 0 && spec.short_name == name)
      return &spec;
  }
  return nullptr;
}

// Gives `value` to the option, naming it as written in what it finds wrong.
void Set(const OptionSpec& spec, const std::string& written, const std::string& value) {
  try {
    spec.set(value);
  } catch (const UsageError& error) {
    throw UsageError("option '" + written + "' " + error.what());
  }
}

}  // namespace

std::vector<std::string> ReadArguments(std::span<const std::string> args,
                                       const std::vector<OptionSpec>& specs) {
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
    const OptionSpec* spec = nullptr;
    std::string written;  // the option as given, for messages
    std::optional<std::string> attached;
    if (arg[1] == '-') {
      const size_t equals = arg.find('=');
      written = arg.substr(0, equals);
      spec = FindLong(specs, std::string_view(written).substr(2));
      if (equals != std::string::npos)
        attached = arg.substr(equals + 1);
    } else {
      written = arg.substr(0, 2);
      spec = FindShort(specs, arg[1]);
      if (arg.size() > 2)
        attached = arg.substr(2);
    }
    if (spec == nullptr)
      throw UsageError("unknown option '" + written + "'");
    if (!spec->takes_value) {
      if (attached)
        throw UsageError("option '" + written + "' takes no value");
      Set(*spec, written, std::string());
      continue;
    }
    if (!attached) {
      if (k + 1 == args.size())
        throw UsageError("option '" + written + "' needs a value");
      attached = args[++k];
    }
    Set(*spec, written, *attached);
  }
  return operands;
}

std::optional<std::vector<std::string>> ReadCommandArguments(std::string_view command,
                                                             std::span<const std::string> args,
                                                             const std::vector<OptionSpec>& specs) {
  try {
    return ReadArguments(args, specs);
  } catch (const UsageError& error) {
    Complain(command, error.what());
    Complain(command, "try 'orvandel-cli " + std::string(command) + " --help'");
    return std::nullopt;
  }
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
