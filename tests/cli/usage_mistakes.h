// What every wrong command line of orvandel-cli gives, checked for a table of them.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"

namespace orvandel::test_support {

struct UsageMistake {
  std::vector<std::string> args;  // the words after the program's name
  std::string first_line;         // the first line of standard error
};

// Runs each mistake in `folder` and expects status 2, its first line on standard error and
// nothing on standard output.
inline void ExpectUsageMistakes(std::span<const UsageMistake> mistakes, const std::string& folder) {
  for (const UsageMistake& mistake : mistakes) {
    const CliRun run = RunCli(mistake.args, folder);
    EXPECT_EQ(run.status, 2) << mistake.first_line;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), mistake.first_line);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace orvandel::test_support
