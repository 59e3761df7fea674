// An orvandel-cli command run inside the test's own process, for what only the process itself
// can arrange: the system refusing the program's new threads. Its standard output and error are
// caught whole, as RunCli reads them from a process.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/thread_refusal.h"

namespace orvandel::test_support {

// A subcommand's entry that is handed what it starts threads through (app/cli/commands.h).
using CliCommand = int (*)(std::span<const std::string> args, ThreadStarter& threads);

// Runs `command` with `args` given as to RunCli (the subcommand's name first), in `folder` as its
// working folder, while the system refuses every thread the program starts (the test's servers
// are not affected). The working folder is the test's own again afterwards.
// REQUIRES: no other thread of the test uses the working folder or standard output meanwhile.
inline CliRun RunCliRefusingThreads(CliCommand command, const std::vector<std::string>& args,
                                    const std::string& folder) {
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  CliRun run;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  RefusableThreads threads;
  threads.RefuseAfter(0);
  run.status = command(std::span<const std::string>(args).subspan(1), threads);
  run.out = ::testing::internal::GetCapturedStdout();
  run.err = ::testing::internal::GetCapturedStderr();
  std::filesystem::current_path(home);
  return run;
}

}  // namespace orvandel::test_support
