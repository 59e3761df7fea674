// The commands orvandel-cli carries as a module of its own, loaded only when one of them runs:
// their libraries (libcurl and its 27, OpenSSL, SQLite, ICU) would otherwise be linked at every
// start, which is most of the cost of a short run such as a search.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvandel::cli {

// The module's one exported entry: runs the command named `command` with its `count` words,
// as RunScanCommand and the others do; -1 when the module has no such command.
using CommandModuleEntry = int (*)(const char* command, int count, const char* const* words);
inline constexpr char kCommandModuleEntryName[] = "orvandel_cli_run_command";

// The commands the module holds.
inline constexpr std::string_view kModuleCommands[] = {
    "scan", "newgroups", "harvest", "articles", "history", "ban", "unban"};

// Whether the module holds `command`.
bool IsModuleCommand(std::string_view command);

// Loads the module carried in this program (once) and runs `command` there; kFileFailed, with a
// message, when it cannot be loaded. REQUIRES: IsModuleCommand(command).
int RunModuleCommand(std::string_view command, std::span<const std::string> args);

}  // namespace orvandel::cli
