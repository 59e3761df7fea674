// The harvest rule on single lines, as a table.
#include "app/servers/harvest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvandel {
namespace {

// Checks HarvestAddress, which takes a server address out of one line of a page, against a table
// of lines and results. By the rows, the address starts right after the first lower-case marker
// and ends at the nearest quote or slash, but only if both a quote and a slash follow somewhere
// after that marker. Each row runs through the parameterized test, and a separate test checks
// where the result points. The line is a std::string so that a row can hold a zero byte.
struct HarvestCase {
  const char* what;
  std::string line;
  std::optional<std::string> address;  // nothing: the line yields nothing
};

class HarvestRule : public ::testing::TestWithParam<HarvestCase> {};

TEST_P(HarvestRule, YieldsTheSpecifiedAddress) {
  const HarvestCase& c = GetParam();
  const std::optional<std::string_view> got = HarvestAddress(c.line);
  // No address and an empty address are different results, so the optional itself is tested: a
  // marker with a quote right behind it and a slash later must give a value of length zero.
  if (!c.address) {
    EXPECT_FALSE(got.has_value()) << c.what << ": got \"" << std::string(got.value_or("")) << "\"";
  } else {
    // Ends the test on an empty optional, because dereferencing it on the next line would be
    // undefined.
    ASSERT_TRUE(got.has_value()) << c.what;
    EXPECT_EQ(std::string(*got), *c.address) << c.what;
  }
}

using std::nullopt;
using namespace std::string_literals;

// In the row with two markers and no slash between them, the first address ends at its quote, and
// the slashes of the second marker meet the need for a slash, so first.example comes out.
INSTANTIATE_TEST_SUITE_P(
    Cases, HarvestRule,
    ::testing::Values(
        HarvestCase{"usual link ends at the quote",
                    R"(<a href="news://news.example.net">news.example.net</a>)",
                    "news.example.net"},
        HarvestCase{"slash before the quote ends there",
                    R"(<a href="news://news.example.net/alt.test">x</a>)", "news.example.net"},
        HarvestCase{"slash first, quote later", R"(news://host.example/ then "quoted")",
                    "host.example"},
        HarvestCase{"quote but no slash after the marker", R"(x news://host.example" y)", nullopt},
        HarvestCase{"slash before the marker does not count", R"(</b> news://host.example")",
                    nullopt},
        HarvestCase{"slash but no quote", "news://host.example/", nullopt},
        HarvestCase{"plain text link without ends", "news://host.example", nullopt},
        HarvestCase{"port and user part kept", R"(<a href="news://me@host.example:119">x</a>)",
                    "me@host.example:119"},
        HarvestCase{"spaces and case kept", R"(news:// Host.Example "x/)", " Host.Example "},
        HarvestCase{"two links: only the first", R"(news://first.example" news://second.example/)",
                    "first.example"},
        HarvestCase{"a later marker's slashes count as the slash",
                    R"(news://first.example" and news://second.example")", "first.example"},
        HarvestCase{"first link yields nothing: line yields nothing",
                    R"(news://first.example and news://second.example/)", nullopt},
        HarvestCase{"the text up to the first end character, whatever it holds",
                    R"(news://first.example and "news://second.example/)", "first.example and "},
        HarvestCase{"marker then quote, slash later: empty address", R"(news://" href="/x")", ""},
        HarvestCase{"marker then slash: empty address", R"(news:///group")", ""},
        HarvestCase{"marker in capitals", R"(<a href="NEWS://host.example/">)", nullopt},
        HarvestCase{"mixed-case marker", R"(<a href="News://host.example/">)", nullopt},
        HarvestCase{"marker inside a longer scheme", R"(<a href="snews://secure.example/">)",
                    "secure.example"},
        HarvestCase{"marker split is no marker", R"(news:/ /host.example/")", nullopt},
        HarvestCase{"no marker", R"(<a href="http://www.example/">)", nullopt},
        HarvestCase{"empty line", "", nullopt}, HarvestCase{"marker alone", "news://", nullopt},
        HarvestCase{"bytes of any value kept", "news://h\x01\xe9\xff\0x\"/"s,
                    "h\x01\xe9\xff\0x"s}));

// EXPECT_EQ on char pointers compares addresses and not text, so an equal copy would fail: the
// result must start at offset 16 of the line, where host begins. A caller must therefore keep the
// line alive while using the result.
TEST(HarvestRule, TheResultPointsIntoTheLine) {
  const std::string line = R"(<a href="news://host.example/">)";
  const std::optional<std::string_view> got = HarvestAddress(line);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->data(), line.data() + line.find("host"));
}

}  // namespace
}  // namespace orvandel
