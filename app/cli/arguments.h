// Reading a subcommand's command line: options in short (-c 15, -c15) and long (--connections
// 15, --connections=15) form, "--" before operands that start with "-", and the numbers they
// take. Every mistake is a UsageError whose message names the option.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvandel::cli {

// A wrong command line; what() is the message for the user, without the program's name.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OptionRule {
  std::string_view long_name;  // without "--"; empty when the option has only a short name
  char short_name = 0;         // 0 when it has only a long name
  bool takes_value = false;
  // Called with the value (empty for a flag) each time the option is given. May throw
  // UsageError saying what is wrong with the value ("takes ..."); the option is named before it.
  std::function<void(const std::string& value)> set;
};

// Reads `args` (the words after the subcommand) by `rules`. Returns the operands in order.
// Throws UsageError for an unknown option, a missing value or a value given to a flag.
std::vector<std::string> ReadArguments(std::span<const std::string> args,
                                       const std::vector<OptionRule>& rules);

// What reading a subcommand's command line gave.
struct CommandLine {
  std::vector<std::string> operands;  // in order
  // The status to end with at once: kUsage after a UsageError (reported as RejectCommandLine
  // reports it), or --help's once `help_text` was written. Unset: the command goes on.
  std::optional<int> end_with;
};

// ReadArguments for subcommand `command`, then --help: when `help` (which a rule sets) is true,
// `help_text` goes to standard output and the command ends.
CommandLine ReadCommandLine(std::string_view command, std::span<const std::string> args,
                            const std::vector<OptionRule>& rules, const bool& help,
                            std::string_view help_text);

// Tells the user on standard error that the command line of subcommand `command` is wrong:
// `message` (naming the option or operand), then a hint at the command's --help. Returns kUsage,
// the status to end with.
int RejectCommandLine(std::string_view command, const std::string& message);

// `value` as a whole decimal number from `low` to `high`; throws UsageError naming the range
// otherwise (for an option's `set`).
int32_t ReadWholeNumber(const std::string& value, int32_t low, int32_t high);

}  // namespace orvandel::cli
