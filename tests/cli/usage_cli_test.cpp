// The command line as a user gets it wrong: status 2 and a message naming what is wrong; help
// for each command on standard output with status 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/cli/usage_mistakes.h"
#include "tests/support/temp_dir.h"

namespace orvandel::test_support {
namespace {

// Tables of command lines are run in a temporary folder with no servers.txt, test.txt or
// groups.txt, and the exit status and both output streams are compared with what a user should
// see. The first test covers many mistakes but looks only at the first line of each message,
// through ExpectUsageMistakes. The next two compare the whole of standard error, once for mistakes
// within a command and once for those before any command is known. The last two check the help
// texts, which go to standard output. No server is started, so a mistake has to be found from the
// words alone.
TEST(UsageCli, MistakesAreStatusTwoWithAMessageNamingThem) {
  // Several numbers sit just outside their range, such as 65536 for a port and 100001 for days, so
  // moving a limit by one shows here. "--require=alt test=3" is split at its first "=", which
  // leaves "alt test=3" as the value, refused for the blank in the group name. "alt.test" has no
  // "=" at all and fails on its form, while "alt.test=" has an empty count and fails as a number.
  // The two quoted search operands hold five words each, ten together, one more than the limit.
  const UsageMistake cases[] = {
      {{}, "orvandel-cli: a command is needed"},
      {{"scna"}, "orvandel-cli: unknown command 'scna'"},
      {{"scan", "-c", "0"},
       "orvandel-cli scan: option '-c' takes a whole number from 1 to 10000, not '0'"},
      {{"scan", "--connections=many"},
       "orvandel-cli scan: option '--connections' takes a whole number from 1 to 10000, not "
       "'many'"},
      {{"scan", "-t", "-1"},
       "orvandel-cli scan: option '-t' takes a whole number from 0 to 2147483647, not '-1'"},
      {{"scan", "--attempts", "0"},
       "orvandel-cli scan: option '--attempts' takes a whole number from 1 to 10000, not '0'"},
      {{"scan", "--format", "xml"},
       "orvandel-cli scan: option '--format' takes text, html or json, not 'xml'"},
      {{"scan", "-o"}, "orvandel-cli scan: option '-o' needs a value"},
      {{"scan", "--port", "65536"},
       "orvandel-cli scan: option '--port' takes a whole number from 1 to 65535, not '65536'"},
      {{"scan", "servers.txt"}, "orvandel-cli scan: takes no operand, not 'servers.txt'"},
      {{"scan", "--verbose"}, "orvandel-cli scan: unknown option '--verbose'"},
      {{"scan", "--require", "alt.test"},
       "orvandel-cli scan: option '--require' takes GROUP=COUNT, not 'alt.test'"},
      {{"scan", "--require", "=3"},
       "orvandel-cli scan: option '--require' takes GROUP=COUNT, not '=3'"},
      {{"scan", "--require=alt test=3"},
       "orvandel-cli scan: option '--require' takes GROUP=COUNT, not 'alt test=3'"},
      {{"scan", "--require", "alt.test="},
       "orvandel-cli scan: option '--require' takes a whole number from 0 to 2147483647, not ''"},
      {{"scan", "--require", "alt.test=-1"},
       "orvandel-cli scan: option '--require' takes a whole number from 0 to 2147483647, not '-1'"},
      {{"scan", "--require", "alt.test=many"},
       "orvandel-cli scan: option '--require' takes a whole number from 0 to 2147483647, not "
       "'many'"},
      {{"scan", "--require"}, "orvandel-cli scan: option '--require' needs a value"},
      {{"scan", "--login-in-clear"}, "orvandel-cli scan: option '--login-in-clear' needs a value"},
      {{"scan", "--netrc"}, "orvandel-cli scan: option '--netrc' needs a value"},
      {{"newgroups", "--days", "x"},
       "orvandel-cli newgroups: option '--days' takes a whole number from 0 to 100000, not 'x'"},
      // Further back than any start date a request can name, from any server's date.
      {{"newgroups", "--days", "2147483647"},
       "orvandel-cli newgroups: option '--days' takes a whole number from 0 to 100000, not "
       "'2147483647'"},
      {{"newgroups", "--days=100001"},
       "orvandel-cli newgroups: option '--days' takes a whole number from 0 to 100000, not "
       "'100001'"},
      {{"newgroups", "--merge"}, "orvandel-cli newgroups: option '--merge' needs a value"},
      {{"harvest"}, "orvandel-cli harvest: needs at least one URL"},
      {{"harvest", "--into"}, "orvandel-cli harvest: option '--into' needs a value"},
      {{"search"}, "orvandel-cli search: needs at least one word"},
      {{"search", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
       "orvandel-cli search: takes at most 9 words"},
      // Words are split as the search field splits what is typed into it.
      {{"search", "a b c d e", "f g h i j"}, "orvandel-cli search: takes at most 9 words"},
      {{"search", "-x"}, "orvandel-cli search: unknown option '-x'"},
  };
  TempDir dir;
  // The folder is empty, so a command that opened its files before checking its options would give
  // another message than the one expected.
  ExpectUsageMistakes(cases, dir.path());
  // Nothing was read or made.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A command's mistake is two lines on standard error, whether the option reader or the command
// itself finds it: what is wrong, then where to read more.
TEST(UsageCli, EveryCommandsMistakePointsAtItsOwnHelp) {
  // The message is kept without the program and command names, which the loop adds from the first
  // word.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // A new command should get a row for an option mistake and one for a mistake in its operands or
  // required options, as both kinds must end in the same two lines.
  const Case cases[] = {
      {{"scan", "--verbose"}, "unknown option '--verbose'"},
      {{"scan", "servers.txt"}, "takes no operand, not 'servers.txt'"},
      {{"newgroups", "--days"}, "option '--days' needs a value"},
      {{"newgroups", "x"}, "takes no operand, not 'x'"},
      {{"harvest", "-q=1"}, "option '-q' takes no value"},
      {{"harvest"}, "needs at least one URL"},
      {{"search", "--groups"}, "option '--groups' needs a value"},
      {{"search"}, "needs at least one word"},
      {{"articles", "-n", "x"}, "option '-n' takes a whole number from 1 to 1000000000, not 'x'"},
      {{"articles", "--group", "alt.test"}, "needs --server ENTRY"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // front() needs at least one word, so an empty command line can't be a row here; it belongs to
    // the next test.
    const std::string& command = c.args.front();
    const CliRun run = RunCli(c.args, dir.path());
    EXPECT_EQ(run.status, 2) << c.message;
    // For "harvest" alone this is "orvandel-cli harvest: needs at least one URL", then
    // "orvandel-cli harvest: try 'orvandel-cli harvest --help'". Comparing the full text also
    // rules out a third line.
    EXPECT_EQ(run.err, "orvandel-cli " + command + ": " + c.message + "\norvandel-cli " + command +
                           ": try 'orvandel-cli " + command + " --help'\n");
    EXPECT_EQ(run.out, "");
  }
}

// Before any command, the mistake and where to read more, as other tools say them.
TEST(UsageCli, AMistakeBeforeAnyCommandPointsAtTheProgramsHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The first word is taken as the command whatever it looks like, so "--verbose" is an unknown
  // command here and not an unknown option. No words at all and one empty word are different
  // mistakes with different messages.
  const Case cases[] = {
      {{}, "a command is needed"},
      {{"scna"}, "unknown command 'scna'"},
      {{"--verbose"}, "unknown command '--verbose'"},
      {{""}, "unknown command ''"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args, dir.path());
    EXPECT_EQ(run.status, 2) << c.message;
    // The second line has no program name in front and ends with a full stop, unlike the hint
    // given within a command.
    EXPECT_EQ(run.err, "orvandel-cli: " + c.message + "\nTry 'orvandel-cli --help'.\n");
    EXPECT_EQ(run.out, "");
  }
}

// Every command ends with status 130 at a second Ctrl-C, and its help says so beside the rest.
TEST(UsageCli, EveryCommandsHelpNamesTheStatusOfASecondCtrlC) {
  TempDir dir;
  // The list is written out by hand, so a new command is covered only once it is added here.
  for (const char* command : {"scan", "newgroups", "harvest", "search", "articles"}) {
    const CliRun run = RunCli({command, "--help"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Exit status: 0 done"), std::string::npos) << command;
    // The line end is part of the text looked for: the sentence must close its line, and wrapping
    // it inside these words would fail the test.
    EXPECT_NE(run.out.find("130 a second Ctrl-C.\n"), std::string::npos) << command;
  }
}

TEST(UsageCli, HelpOfEveryCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string usage;
  };
  // Only the start of each usage line is given, so options added further along don't break a row,
  // while changing the ones shown does. "-h" must give the same start as "--help".
  const Case cases[] = {
      {{"--help"}, "Usage: orvandel-cli COMMAND [OPTIONS]\n"},
      {{"scan", "--help"}, "Usage: orvandel-cli scan [--servers FILE]"},
      {{"scan", "-h"}, "Usage: orvandel-cli scan [--servers FILE]"},
      {{"newgroups", "--help"}, "Usage: orvandel-cli newgroups [--servers FILE] [--days N]"},
      {{"harvest", "--help"}, "Usage: orvandel-cli harvest URL... [--into FILE]"},
      {{"search", "--help"}, "Usage: orvandel-cli search WORDS... [--groups FILE]"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args, dir.path());
    EXPECT_EQ(run.status, 0);
    // substr from 0 is valid for output of any length, so empty or short output fails the
    // comparison instead of throwing.
    EXPECT_EQ(run.out.substr(0, c.usage.size()), c.usage);
    EXPECT_EQ(run.err, "");
  }
  // The version is compared in full and has to be changed here together with the program's. No
  // folder is passed, as the answer doesn't depend on one.
  EXPECT_EQ(RunCli({"--version"}).out, "orvandel-cli 4.01\n");
}

}  // namespace
}  // namespace orvandel::test_support
