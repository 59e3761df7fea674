// Reading a subcommand's words: short and long forms, attached values, "--", and the messages
// of every mistake naming the option as it was written.
#include "app/cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvandel::cli {
namespace {

// Feeds word lists to ReadArguments through a table of four options and compares the trace they
// leave with the expected one. ReadWith fills a Read: the handlers append to set, so it shows
// which options matched and in what order, and a thrown UsageError becomes text, so good and bad
// input go through the same path. The first test wants that text empty, the second compares
// nothing else.
struct Read {
  std::vector<std::string> operands;
  std::vector<std::string> set;  // "name=value" in the order given
  std::string error;
};

Read ReadWith(const std::vector<std::string>& args) {
  Read read;
  const std::vector<OptionRule> rules = {
      {"connections", 'c', true,
       [&](const std::string& v) {
         // The handler passes on the value and its bounds but not the option, so the spelling in
         // "option '-c' takes a whole number" has to be joined on outside it.
         read.set.push_back("c=" + std::to_string(ReadWholeNumber(v, 1, 100)));
       }},
      {"output", 'o', true, [&](const std::string& v) { read.set.push_back("o=" + v); }},
      {"merge", 0, true, [&](const std::string& v) { read.set.push_back("merge=" + v); }},
      {"quiet", 'q', false, [&](const std::string&) { read.set.push_back("q"); }},
  };
  try {
    read.operands = ReadArguments(args, rules);
  } catch (const UsageError& error) {
    // A throw skips the assignment, so operands stays empty, while set keeps what handlers
    // appended before the mistake.
    read.error = error.what();
  }
  return read;
}

TEST(ReadArguments, Forms) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> set;
    std::vector<std::string> operands;
  };
  const Case cases[] = {
      {{}, {}, {}},
      {{"-c", "15", "--connections", "7", "-c3", "--connections=4"},
       {"c=15", "c=7", "c=3", "c=4"},
       {}},
      {{"a", "-q", "b"}, {"q"}, {"a", "b"}},
      {{"-o", "-", "-"}, {"o=-"}, {"-"}},      // "-" is a value and an operand
      {{"-o", "-q"}, {"o=-q"}, {}},            // a value may start with "-"
      {{"--merge=", "x"}, {"merge="}, {"x"}},  // an empty value given with "="
      {{"--", "-q", "--merge"}, {}, {"-q", "--merge"}},
  };
  for (const Case& c : cases) {
    const Read read = ReadWith(c.args);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.set, c.set);
    EXPECT_EQ(read.operands, c.operands);
  }
}

TEST(ReadArguments, MistakesNameTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // In "-qv" the "v" counts as a value attached to -q, not as a second short option, hence "takes
  // no value" rather than "unknown option".
  const Case cases[] = {
      {{"-x"}, "unknown option '-x'"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"--quiet=yes"}, "option '--quiet' takes no value"},
      {{"-qv"}, "option '-q' takes no value"},
      {{"-c"}, "option '-c' needs a value"},
      {{"--merge"}, "option '--merge' needs a value"},
      {{"-c", "0"}, "option '-c' takes a whole number from 1 to 100, not '0'"},
      {{"--connections=1e3"},
       "option '--connections' takes a whole number from 1 to 100, not '1e3'"},
      {{"-c", " 5"}, "option '-c' takes a whole number from 1 to 100, not ' 5'"},
      {{"-c", "99999999999"}, "option '-c' takes a whole number from 1 to 100, not '99999999999'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadWith(c.args).error, c.error);
}

}  // namespace
}  // namespace orvandel::cli
