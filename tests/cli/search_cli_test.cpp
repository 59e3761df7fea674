// orvandel-cli search over a master list in a temporary folder.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_process.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

TEST(SearchCli, WritesTheLinesHoldingEveryWordInListOrder) {
  TempDir dir;
  // Every line end the files of lines know, and a last line without one.
  WriteBytes(dir.File("groups.txt"),
             "alt.binaries.test\r\ncomp.lang.c\nalt.test.binaries\ralt.BINARIES.x\r\n"
             "alt.bin\r\nalt.binaries.caf\xe9");
  const CliRun run = RunCli({"search", "binaries", "alt"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "alt.binaries.test\nalt.test.binaries\nalt.binaries.caf\xe9\n");
  EXPECT_EQ(run.err, "");
  // Another master list; no match is no failure.
  WriteBytes(dir.File("other.txt"), "news.answers\r\n");
  EXPECT_EQ(RunCli({"search", "news", "--groups", "other.txt"}, dir.path()).out, "news.answers\n");
  const CliRun none = RunCli({"search", "nothing"}, dir.path());
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
}

TEST(SearchCli, AMasterListThatCannotBeReadIsStatusOne) {
  TempDir dir;
  const CliRun missing = RunCli({"search", "alt"}, dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "orvandel-cli search: cannot read groups.txt: no such file or not a readable file\n");
  // A line beyond the limit ends the search as a read failure; the matches before it stay.
  WriteBytes(dir.File("groups.txt"),
             "alt.a\r\n" + std::string(size_t{1} << 21, 'x') + "\r\nalt.b\r\n");
  const CliRun long_line = RunCli({"search", "alt"}, dir.path());
  EXPECT_EQ(long_line.status, 1);
  EXPECT_EQ(long_line.out, "alt.a\n");
  EXPECT_EQ(long_line.err, "orvandel-cli search: cannot read groups.txt: a line is too long\n");
}

// A word that starts with "-" is taken for an option unless "--" comes before it, and the help
// says so with the form that works.
TEST(SearchCli, AWordStartingWithADashComesAfterTheDoubleDash) {
  TempDir dir;
  WriteBytes(dir.File("groups.txt"), "alt.test\r\nde.alt-alt\r\n");
  const CliRun help = RunCli({"search", "--help"}, dir.path());
  EXPECT_NE(help.out.find("orvandel-cli search -- -alt\n"), std::string::npos) << help.out;
  const CliRun without = RunCli({"search", "-alt"}, dir.path());
  EXPECT_EQ(without.status, 2);
  const CliRun with = RunCli({"search", "--", "-alt"}, dir.path());
  EXPECT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(with.out, "de.alt-alt\n");
}

}  // namespace
}  // namespace orvandel::test_support
