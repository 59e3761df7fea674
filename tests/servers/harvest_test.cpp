// The harvest rule on single lines, as a table.
#include "app/servers/harvest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvandel {
namespace {

struct HarvestCase {
  const char* what;
  // A std::string can hold a NUL byte in mid-line and still be passed on at its full length.
  std::string line;
  // An empty string is a different expectation from nothing: a marker followed at once by a quote,
  // with a slash later, is a link with an empty address.
  std::optional<std::string> address;  // nothing: the line yields nothing
};

class HarvestRule : public ::testing::TestWithParam<HarvestCase> {};

TEST_P(HarvestRule, YieldsTheSpecifiedAddress) {
  const HarvestCase& c = GetParam();
  const std::optional<std::string_view> got = HarvestAddress(c.line);
  if (!c.address) {
    EXPECT_FALSE(got.has_value()) << c.what << ": got \"" << std::string(got.value_or("")) << "\"";
  } else {
    // ASSERT leaves the test when there is no result, because dereferencing an unset optional
    // below would be undefined.
    ASSERT_TRUE(got.has_value()) << c.what;
    // The copy keeps the view's length, so bytes after a NUL are compared too.
    EXPECT_EQ(std::string(*got), *c.address) << c.what;
  }
}

using std::nullopt;
using namespace std::string_literals;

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

// The entry a line's first server link gives, by its scheme.
class HarvestEntryRule : public ::testing::TestWithParam<HarvestCase> {};

// Comparing the optionals whole covers both outcomes in one check, since an unset one equals only
// another unset one.
TEST_P(HarvestEntryRule, TheLinksSchemeDecidesTheEntry) {
  const HarvestCase& c = GetParam();
  EXPECT_EQ(HarvestEntry(c.line), c.address) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, HarvestEntryRule,
    ::testing::Values(
        HarvestCase{"news: the address itself", R"(<a href="news://news.example.net/">)",
                    "news.example.net"},
        HarvestCase{"nntp: the address itself", R"(<a href="nntp://news.example.net/">)",
                    "news.example.net"},
        HarvestCase{"nntp with a port", R"(<a href="nntp://news.example.net:8119/">)",
                    "news.example.net:8119"},
        HarvestCase{"snews: the TLS entry", R"(<a href="snews://127.0.0.1:5563/">)",
                    "snews://127.0.0.1:5563"},
        HarvestCase{"nntps: the TLS entry", R"(<a href="nntps://news.example.net">x</a>)",
                    "nntps://news.example.net"},
        HarvestCase{"a TLS link to a group", R"(<a href="snews://[::1]:563/alt.test">)",
                    "snews://[::1]:563"},
        HarvestCase{"TLS schemes in any case, written in lower case",
                    R"(<a href="SNEWS://Secure.Example/">)", "snews://Secure.Example"},
        HarvestCase{"mixed case", R"(<a href="NntpS://secure.example/">)",
                    "nntps://secure.example"},
        HarvestCase{"nntp in capitals", R"(<a href="NNTP://plain.example/">)", "plain.example"},
        HarvestCase{"snews with a capital", R"(<a href="Snews://secure.example/">)",
                    "snews://secure.example"},
        HarvestCase{"news in capitals stays no link", R"(<a href="NEWS://host.example/">)",
                    nullopt},
        HarvestCase{"news inside a longer scheme still counts, as plain",
                    R"(<a href="xsnews://host.example/">)", "host.example"},
        HarvestCase{"nntp inside a longer word is no link",
                    R"(<a href="xnntp://host.example/"> <a href="mynntps://h.example/">)", nullopt},
        HarvestCase{"a scheme after a digit, a plus, a minus or a dot is no link",
                    R"(1nntp://a/" +nntps://b/" -nntp://c/" .nntps://d/")", nullopt},
        HarvestCase{"where snews is no scheme, its news:// is still the marker",
                    R"(+snews://a.example/")", "a.example"},
        HarvestCase{"after punctuation a scheme begins", R"((snews://a.example/"))",
                    "snews://a.example"},
        HarvestCase{"the first link on the line decides",
                    R"(<a href="snews://first.example/"> <a href="news://second.example/">)",
                    "snews://first.example"},
        HarvestCase{"a news link before a TLS one",
                    R"(<a href="news://first.example/"> <a href="snews://second.example/">)",
                    "first.example"},
        HarvestCase{"the first link yields nothing: the line yields nothing",
                    R"(nntps://first.example and news://second.example/)", nullopt},
        HarvestCase{"a TLS link ends as a news link does, and needs both ends",
                    R"(snews://secure.example" and later a slash /)", "snews://secure.example"},
        HarvestCase{"a TLS link without a quote", "snews://secure.example/", nullopt},
        HarvestCase{"an empty TLS address", R"(nntps://" href="/x")", "nntps://"},
        HarvestCase{"other schemes are no links",
                    R"(<a href="http://example.org/news.html">news</a>)", nullopt},
        HarvestCase{"scheme ends without a scheme", R"(://host.example/" ://x")", nullopt},
        HarvestCase{"no link", "just text", nullopt}, HarvestCase{"empty line", "", nullopt}));

// The lines of the news:// table offer their address as their entry, byte for byte; only the
// snews:// link among them gives its TLS entry.
TEST_P(HarvestRule, OffersTheAddressAsItsEntry) {
  const HarvestCase& c = GetParam();
  const std::optional<std::string> entry = HarvestEntry(c.line);
  if (!c.address) {
    EXPECT_EQ(entry, nullopt) << c.what;
    // Leaves before c.address is dereferenced, as it is unset for these rows.
    return;
  }
  const bool tls = c.line.find("snews://") != std::string::npos;
  // The parentheses matter: + binds tighter than ?:, so without them a TLS row would expect the
  // scheme alone.
  EXPECT_EQ(entry, (tls ? "snews://" : "") + *c.address) << c.what;
}

// HarvestAddress returns a view of its argument and no copy, so a caller must keep the line alive
// as long as it uses the result.
TEST(HarvestRule, TheResultPointsIntoTheLine) {
  const std::string line = R"(<a href="news://host.example/">)";
  const std::optional<std::string_view> got = HarvestAddress(line);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->data(), line.data() + line.find("host"));
}

}  // namespace
}  // namespace orvandel
