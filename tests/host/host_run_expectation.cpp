/*
 * Checks a finished process against its case with GoogleTest, output first and exit code after it,
 * and creates the files a case needs before its run.
 */
#include "tests/host/host_run_expectation.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace orvandel::test_support {

void ExpectHostRun(const HostRunCase& c, Platform platform, int pointer_bits,
                   const ProcessResult& result) {
  const std::string expected = ExpectedOutput(c, platform, pointer_bits);
  if (c.check == OutputCheck::kExact) {
    EXPECT_EQ(result.output, expected);
  } else {
    // One line: the expected beginning, the system's words, one line end.
    const std::string line_end = platform == Platform::kWindows ? "\r\n" : "\n";
    EXPECT_EQ(result.output.rfind(expected, 0), 0u) << result.output;
    // This must be an ASSERT: with a shorter output the start of the substr below could wrap. On
    // failure the function returns here, and the exit code is not checked.
    ASSERT_GE(result.output.size(), expected.size() + line_end.size()) << result.output;
    // The first line feed must also be the last character: "a\nb\n" has it at 1 where 3 is wanted.
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
    EXPECT_EQ(result.output.substr(result.output.size() - line_end.size()), line_end)
        << result.output;
  }
  EXPECT_EQ(result.exit_code, c.exit_code) << HowItEnded(result);
  if (c.difference != nullptr)
    ::testing::Test::RecordProperty("difference", c.difference);
}

void PrintTo(const HostRunCase& c, std::ostream* out) {
  *out << c.name;
}

void PrintTo(const RoutineCase& c, std::ostream* out) {
  *out << c.name;
}

void MakeCaseFiles(const HostRunCase& c, const std::string& folder) {
  for (const std::string& name : c.files)
    WriteBytes(folder + "/" + name, "");
}

}  // namespace orvandel::test_support
