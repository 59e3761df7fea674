// The entry of the command module (command_module.h): the commands other than search.
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/command_module.h"
#include "app/cli/commands.h"

namespace {

struct Command {
  std::string_view name;                          // as typed
  int (*run)(std::span<const std::string> args);  // its function
};

constexpr Command kCommands[] = {
    {"scan", orvandel::cli::RunScanCommand},
    {"newgroups", orvandel::cli::RunNewgroupsCommand},
    {"harvest", orvandel::cli::RunHarvestCommand},
    {"articles", orvandel::cli::RunArticlesCommand},
    {"history", orvandel::cli::RunHistoryCommand},
    {"ban", orvandel::cli::RunBanCommand},
    {"unban", orvandel::cli::RunUnbanCommand},
};
static_assert(std::size(kCommands) == std::size(orvandel::cli::kModuleCommands));

}  // namespace

extern "C" __attribute__((visibility("default"))) int orvandel_cli_run_command(
    const char* command, int count, const char* const* words) {
  for (const Command& entry : kCommands) {
    if (entry.name == command) {
      const std::vector<std::string> args(words, words + count);
      return entry.run(args);
    }
  }
  return -1;
}
