// The subcommands of orvandel-cli. Each takes the words after its name and returns the exit
// status (exit_status.h); each writes its own messages.
#pragma once

#include <span>
#include <string>

namespace orvandel::cli {

int RunScanCommand(std::span<const std::string> args);
int RunNewgroupsCommand(std::span<const std::string> args);
int RunHarvestCommand(std::span<const std::string> args);
int RunSearchCommand(std::span<const std::string> args);
int RunArticlesCommand(std::span<const std::string> args);
int RunHistoryCommand(std::span<const std::string> args);
int RunBanCommand(std::span<const std::string> args);
int RunUnbanCommand(std::span<const std::string> args);
}  // namespace orvandel::cli
