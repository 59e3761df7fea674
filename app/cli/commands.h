// The subcommands of orvandel-cli. Each takes the words after its name and returns the exit
// status (exit_status.h); each writes its own messages. Those that start threads take what they
// start them through; without it, the system's.
#pragma once

#include <span>
#include <string>

#include "app/base/thread_starter.h"

namespace orvandel::cli {

int RunScanCommand(std::span<const std::string> args, ThreadStarter& threads);
int RunNewgroupsCommand(std::span<const std::string> args, ThreadStarter& threads);
int RunHarvestCommand(std::span<const std::string> args, ThreadStarter& threads);
int RunArticlesCommand(std::span<const std::string> args, ThreadStarter& threads);

int RunScanCommand(std::span<const std::string> args);
int RunNewgroupsCommand(std::span<const std::string> args);
int RunHarvestCommand(std::span<const std::string> args);
int RunSearchCommand(std::span<const std::string> args);
int RunArticlesCommand(std::span<const std::string> args);
int RunHistoryCommand(std::span<const std::string> args);
int RunBanCommand(std::span<const std::string> args);
int RunUnbanCommand(std::span<const std::string> args);
}  // namespace orvandel::cli
