// The C run time's reading of a command line, and the quoting our layer rebuilds it with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win32/command_line.h"

namespace {

using orvandel::win32::CommandLineTail;
using orvandel::win32::ParseCommandLine;
using orvandel::win32::QuoteCommandLine;
using Arguments = std::vector<std::string>;

struct ParseCase {
  const char* line;
  Arguments arguments;
};

class CommandLineParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParsing, SplitsAsTheRunTimeDoes) {
  EXPECT_EQ(ParseCommandLine(GetParam().line), GetParam().arguments);
}

// Backslashes count only in front of a double quote. In a\\b, with no quote after them, both stay;
// in a\\"b c" the pair shrinks to one and the quote opens a quoted part, giving a\b c; in a\"b the
// quote is plain text. Inside quotes, a doubled quote gives one quote, so "a""b" becomes a"b. An
// empty pair of quotes still makes an argument, and *.txt is not expanded.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParsing,
    ::testing::Values(ParseCase{"orvandel", {"orvandel"}},
                      ParseCase{"orvandel \"two words\" plain", {"orvandel", "two words", "plain"}},
                      ParseCase{"\"C:\\Program Files\\orvandel.exe\" a",
                                {"C:\\Program Files\\orvandel.exe", "a"}},
                      ParseCase{"p  a\t\tb   ", {"p", "a", "b"}},
                      ParseCase{"p a\"b c\"d", {"p", "ab cd"}}, ParseCase{"p \"\"", {"p", ""}},
                      ParseCase{"p a\\\\b", {"p", "a\\\\b"}},
                      ParseCase{"p a\\\\\"b c\"", {"p", "a\\b c"}},
                      ParseCase{"p a\\\"b", {"p", "a\"b"}},
                      ParseCase{"p \"a\"\"b\"", {"p", "a\"b"}},
                      ParseCase{"p \"unterminated text", {"p", "unterminated text"}},
                      ParseCase{"p *.txt", {"p", "*.txt"}}));

TEST(CommandLineTail, SkipsTheProgramNameAndBlanks) {
  EXPECT_STREQ(CommandLineTail("orvandel  a b"), "a b");
  // The closing quote ends the program name even with no blank after it, so x belongs to the tail,
  // and the blanks inside the tail stay as they are.
  EXPECT_STREQ(CommandLineTail("\"my prog\"x  a"), "x  a");
  EXPECT_STREQ(CommandLineTail("\"my prog\" \t a"), "a");
  EXPECT_STREQ(CommandLineTail("orvandel"), "");
  EXPECT_STREQ(CommandLineTail("\"unterminated"), "");
}

TEST(QuoteCommandLine, ParsingGivesTheArgumentsBack) {
  // The last list holds the hard ones: an empty argument, a quote, a backslash that would swallow
  // a closing quote put after it, backslashes before a quote, a tab that would split the argument,
  // and bytes beyond ASCII.
  const std::vector<Arguments> cases = {
      {"/usr/bin/orvandel"},
      {"/opt/my programs/orvandel", "two words", "plain"},
      {"p", "", "a\"b", "ends with\\", "\\\\\"", "tab\there", "\xC3\xA9"},
  };
  for (const Arguments& arguments : cases) {
    EXPECT_EQ(ParseCommandLine(QuoteCommandLine(arguments)), arguments)
        << QuoteCommandLine(arguments);
  }
}

// Whatever the program name holds, the arguments after it come back exactly and nothing of the
// name becomes one; the name comes back without its double quotes.
TEST(QuoteCommandLine, NoPartOfTheProgramNameBecomesAnArgument) {
  struct NameCase {
    std::string name;
    std::string parsed;
  };
  // A backslash does not protect a quote in the program name, so back\"slash loses only its quote.
  // A name of nothing but quotes comes back empty yet keeps its place, so x is still the second
  // argument.
  const std::vector<NameCase> names = {
      {"my \"dir\"/prog", "my dir/prog"},
      {"\"prog", "prog"},
      {"prog\"", "prog"},
      {"\"", ""},
      {"\"\"", ""},
      {"", ""},
      {"a\"b c\" d", "ab c d"},
      {"back\\\"slash", "back\\slash"},
      {"tab\there", "tab\there"},
      {"line\nend", "line\nend"},
  };
  for (const NameCase& c : names) {
    const std::string line = QuoteCommandLine({c.name, "x", "two words"});
    EXPECT_EQ(ParseCommandLine(line), (Arguments{c.parsed, "x", "two words"})) << line;
    // The tail must start exactly at x, which shows that a blank or quote in the name did not move
    // the point where the name ends.
    EXPECT_STREQ(CommandLineTail(line.c_str()), "x \"two words\"") << line;
  }
}

}  // namespace
