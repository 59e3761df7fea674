// The rule that turns Path headers into server names, as a table; the collection of many Paths
// and the marks of names the user already has.
#include "app/servers/path_servers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/io/server_entry.h"

namespace orvandel {
namespace {

using Names = std::vector<std::string>;
using namespace std::string_literals;

// Checks how Path headers become server names, from one header up to what the user is shown. Table
// rows pin the names ServerNamesInPath gives, and a second pass over the same rows proves that
// those names read back as server entries. PathServerCollector then gathers names over many Paths,
// with counts, a common head and a size limit. KnownServers marks a name as root, listed or new by
// its host, and FoundNameLine words that mark. Collectors are built afresh in each test, so no
// state passes between tests.
struct PathCase {
  const char* what;
  std::string path;
  Names names;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// PathCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.what;
}

class PathRule : public ::testing::TestWithParam<PathCase> {};

// The vectors are compared whole, so the order of the names and a repeat that slipped through
// count as failures too.
TEST_P(PathRule, GivesTheServersNamed) {
  const PathCase& c = GetParam();
  EXPECT_EQ(ServerNamesInPath(c.path), c.names) << c.what << ": " << c.path;
}

// The host and port a name writes: "host:port" and "[v6]:port" name a port, a name or bare
// IPv6 literal none.
std::pair<std::string, std::optional<uint16_t>> WrittenHostAndPort(const std::string& name) {
  // The last colon is the one before a port in both written forms. The name must not be empty, as
  // front() is read next.
  const size_t colon = name.rfind(':');
  // A leading bracket is taken to promise a port. For [2001:4860::3]:8119 the closing bracket is
  // at index 13, so the host is the 12 characters from index 1 and the number is read after the
  // last colon. A bracketed literal without a port would have its last group misread as one.
  if (name.front() == '[')
    return {name.substr(1, name.find(']') - 1), std::stoi(name.substr(colon + 1))};
  // First and last colon being the same means there is exactly one, hence host:port; a bare IPv6
  // literal has several and falls through. The npos test is needed because both searches also
  // agree when there is no colon, and std::stoi would then be given the whole name.
  if (colon != std::string::npos && name.find(':') == colon)
    return {name.substr(0, colon), std::stoi(name.substr(colon + 1))};
  return {name, std::nullopt};
}

// Takes only the input of each row and asks of every resulting name that ParseServerEntry reads it
// as the same host and port. A row that gives no names passes here without a check, so its
// expectation rests on the test above.
TEST_P(PathRule, EveryNameIsAnEntryOfItsOwn) {
  for (const std::string& name : ServerNamesInPath(GetParam().path)) {
    const auto [host, port] = WrittenHostAndPort(name);
    // A name that writes no port stands for kNntpPort, and the last field of the expected entry is
    // true just when the port is kNntpsPort.
    const uint16_t read_port = port.value_or(kNntpPort);
    EXPECT_EQ(ParseServerEntry(name), (ServerEntry{host, read_port, read_port == kNntpsPort}))
        << name;
    // Feeding a result back must change nothing. NEWS.Case.TEST:0119 becomes news.case.test:119,
    // and that text has to come out as it went in.
    EXPECT_EQ(ServerNameInPath(name), name) << "the rule is not settled on " << name;
  }
}

// The longest label a host name may have. It must be defined before kName253, which is built from
// it when the file's constants are initialised in order.
const std::string kLabel63(63, 'a');
// Three labels of 63, three dots and a last label of 61 make 189 + 3 + 61 = 253 bytes. The last
// label is kept short of 63 so that one more byte breaks the length of the name and not that of
// the label.
const std::string kName253 =
    kLabel63 + "." + kLabel63 + "." + kLabel63 + "." + std::string(61, 'b');

INSTANTIATE_TEST_SUITE_P(
    Elements, PathRule,
    ::testing::Values(
        PathCase{"relays, then the tail",
                 "news.example.net!feeder.example.org!not-for-mail",
                 {"news.example.net", "feeder.example.org"}},
        PathCase{"the tail is never a server",
                 "news.example.net!reader.example.org",
                 {"news.example.net"}},
        PathCase{"a Path of its tail alone", "news.example.net", {}},
        PathCase{"an empty tail", "news.example.net!", {"news.example.net"}},
        PathCase{"empty", "", {}},
        PathCase{"!! marks a verified peer",
                 "news.example.net!!feeder.example.org!not-for-mail",
                 {"news.example.net", "feeder.example.org"}},
        PathCase{"!! at the start", "!news.example.net!x", {"news.example.net"}},
        PathCase{".POSTED", "news.example.net!.POSTED!not-for-mail", {"news.example.net"}},
        PathCase{".POSTED's identity is the poster's, also when public",
                 "news.example.net!.POSTED.198.51.100.7!not-for-mail",
                 {"news.example.net"}},
        PathCase{".POSTED naming a host",
                 "news.example.net!.POSTED.client.example.org!x",
                 {"news.example.net"}},
        PathCase{".SEEN names the peer it came from",
                 "a.example.net!.SEEN.203.0.114.4!b.example.org!x",
                 {"a.example.net", "203.0.114.4", "b.example.org"}},
        PathCase{".MISMATCH names the peer it came from, case folded",
                 "a.example.net!.MISMATCH.Peer.Example.ORG!b.example.org!x",
                 {"a.example.net", "peer.example.org", "b.example.org"}},
        PathCase{".SEEN of a private address", "a.example.net!.SEEN.10.1.2.3!x", {"a.example.net"}},
        PathCase{"keywords in any case",
                 "a.example.net!.seen.c.example!.posted.d.example!x",
                 {"a.example.net", "c.example"}},
        PathCase{"other diagnostics give nothing",
                 "a.example.net!.FOO.b.example.org!.SEEN!.!..c.example!x",
                 {"a.example.net"}},
        PathCase{"POSTED, bare words",
                 "news.example.net!POSTED!news!feeder!uucp!not-for-mail",
                 {"news.example.net"}},
        PathCase{"localhost", "localhost!news.localhost!x", {}},
        PathCase{"letter case folded, repeats kept once",
                 "NEWS.Example.NET!a.example!news.example.net!A.EXAMPLE!x",
                 {"news.example.net", "a.example"}},
        PathCase{"folding spaces around elements",
                 " news.example.net \t!\r\n feeder.example.org\t! not-for-mail ",
                 {"news.example.net", "feeder.example.org"}},
        PathCase{"a space inside an element", "news example.net!b.example!x", {"b.example"}},
        PathCase{"private and special IPv4",
                 "10.1.2.3!172.16.0.1!172.31.255.255!192.168.1.1!127.0.0.1!169.254.1.1!"
                 "100.64.0.1!100.127.255.255!0.0.0.0!0.1.2.3!224.0.0.1!239.1.1.1!240.0.0.1!"
                 "255.255.255.255!x",
                 {}},
        PathCase{"public IPv4 beside the private ranges",
                 "172.15.255.255!172.32.0.1!100.63.255.255!100.128.0.1!169.253.1.1!"
                 "192.167.1.1!198.51.99.7!223.255.255.255!x",
                 {"172.15.255.255", "172.32.0.1", "100.63.255.255", "100.128.0.1", "169.253.1.1",
                  "192.167.1.1", "198.51.99.7", "223.255.255.255"}},
        PathCase{"the documentation ranges, and .invalid, name no reachable server",
                 "192.0.2.0!192.0.2.255!198.51.100.7!203.0.113.1!2001:db8::1![2001:db8::1]!"
                 "2001:DB8:FFFF::1!::ffff:192.0.2.1!198.51.100.7:119![2001:db8::2]:8119!"
                 "news.invalid!a.b.INVALID!news.invalid.!x",
                 {}},
        PathCase{"beside the documentation ranges",
                 "192.0.1.255!192.0.3.0!198.51.99.255!198.51.101.0!203.0.112.255!203.0.114.0!"
                 "2001:db7:ffff::1!2001:db9::1!invalid.example!news.invalid-name.example!x",
                 {"192.0.1.255", "192.0.3.0", "198.51.99.255", "198.51.101.0", "203.0.112.255",
                  "203.0.114.0", "2001:db7:ffff::1", "2001:db9::1", "invalid.example",
                  "news.invalid-name.example"}},
        PathCase{"malformed IPv4",
                 "01.2.3.4!1.2.3!1.2.3.4.5!256.1.1.1!1.2.3.4.!1..2.3!1234.1.1.1!x",
                 {}},
        PathCase{"private and special IPv6",
                 "::1!::!fe80::1!FEBF::1!fc00::1!fd12:3456::5!ff02::1!::ffff:10.0.0.1!"
                 "::ffff:127.0.0.1!x",
                 {}},
        PathCase{"public IPv6, canonical",
                 "2001:DB9:0:0:0:0:0:1!2001:db9::1!fec0::1!x",
                 {"2001:db9::1", "fec0::1"}},
        PathCase{"IPv6 in brackets or bare: one rule, brackets kept only before a port",
                 "[2001:4860::1]!2001:4860::1!2001:4860::2![2001:4860:0::3]:8119!"
                 "[2001:4860::4]:119![fe80::1]![fc00::1]:119!x",
                 {"2001:4860::1", "2001:4860::2", "[2001:4860::3]:8119", "[2001:4860::4]:119"}},
        PathCase{"brackets that hold no IPv6 literal, or junk after them",
                 "[news.example.net]![192.0.3.1]:119![2001:4860::5]x![2001:4860::6!"
                 "[2001:4860::7]:![]!x",
                 {}},
        PathCase{"a port is kept, in the entry form",
                 "news.delta.test:8119!news.port.test:563!NEWS.Case.TEST:0119!"
                 "192.0.3.1:1119!news.delta.test!x",
                 {"news.delta.test:8119", "news.port.test:563", "news.case.test:119",
                  "192.0.3.1:1119", "news.delta.test"}},
        PathCase{"ports that are none",
                 "a.example:0!b.example:65536!c.example:!d.example:x1!e.example:1:2!f.example: 1!"
                 "10.0.0.1:119!localhost:119!:119!x",
                 {}},
        PathCase{"a trailing dot is still the name",
                 "news.omicron.test.!NEWS.Omicron.Test!news.two.test.:8119!news.three..!.!x",
                 {"news.omicron.test", "news.two.test:8119"}},
        PathCase{"a public IPv4 written in IPv6", "::FFFF:198.51.99.7!x", {"::ffff:198.51.99.7"}},
        PathCase{"IPv6 junk and zones", "1:2:3!fe80::1%eth0!2001:db8::1::2!2001:db8::g!x", {}},
        PathCase{"labels: hyphens, digits, punycode",
                 "news-1.example!123.example!xn--bcher-kva.example!a.b!x",
                 {"news-1.example", "123.example", "xn--bcher-kva.example", "a.b"}},
        PathCase{"not host names",
                 "-bad.example!bad-.example!bad_name.example!bad..example!example.!news.123!"
                 "a.b*c!news.example.com/x!(none)!x",
                 {}},
        PathCase{"bytes beyond ASCII and control bytes",
                 "caf\xc3\xa9.example!a\x01.example!a\0b.example!ok.example!x"s,
                 {"ok.example"}},
        PathCase{"longest label and name",
                 kLabel63 + ".example!" + kName253 + "!x",
                 {kLabel63 + ".example", kName253}},
        PathCase{
            "label and name one byte too long", kLabel63 + "a.example!" + kName253 + "b!x", {}}));

TEST(PathRule, AVeryLongPathIsReadInOnePass) {
  // A hostile Path of 100,000 distinct names and as many repeats: quadratic work would take
  // minutes here.
  std::string path;
  // n(i/2) has already appeared whenever it is written, so each round adds one new name and one
  // repeat. The closing ! leaves an empty tail, which keeps the final names from being dropped as
  // the tail.
  for (int i = 0; i < 100000; ++i)
    path += "n" + std::to_string(i) + ".example!n" + std::to_string(i / 2) + ".example!";
  const Names names = ServerNamesInPath(path);
  // ASSERT, because front() and back() are undefined on an empty vector.
  ASSERT_EQ(names.size(), 100000u);
  EXPECT_EQ(names.front(), "n0.example");
  EXPECT_EQ(names.back(), "n99999.example");
}

// The second Path brings a.example back in capitals and after it an empty element from !!. The
// name must be counted again under its first spelling and place, and c.example goes to the end.
TEST(PathServerCollector, KeepsEachNameOnceInTheOrderFirstFound) {
  PathServerCollector collector;
  collector.AddPath("root.example!b.example!a.example!not-for-mail");
  collector.AddPath("root.example!A.example!!c.example!not-for-mail");
  collector.AddPath("root.example!.POSTED!not-for-mail");
  // Stops the test on a wrong size, before the loop below indexes the servers.
  ASSERT_EQ(collector.servers().size(), 4u);
  // The number is how many Paths hold the name: root.example is in all three, a.example in the
  // first two.
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"root.example", 3}, {"b.example", 1}, {"a.example", 2}, {"c.example", 1}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(collector.servers()[i].name, expected[i].first);
    EXPECT_EQ(collector.servers()[i].paths, expected[i].second) << expected[i].first;
  }
  // Counts Paths, not names: the third adds no new server but still counts.
  EXPECT_EQ(collector.paths(), 3);
  EXPECT_EQ(collector.common_head(), "root.example");
}

struct HeadCase {
  const char* what;
  std::vector<std::string> paths;
  // Unset when no single name heads all the Paths.
  std::optional<std::string> head;
};

void PrintTo(const HeadCase& c, std::ostream* out) {
  *out << c.what;
}

class CommonHead : public ::testing::TestWithParam<HeadCase> {};

// Each row feeds a fresh collector in the order given, which matters because a disagreement has to
// outlast later Paths that agree.
TEST_P(CommonHead, IsTheNameHeadingEveryPath) {
  PathServerCollector collector;
  for (const std::string& path : GetParam().paths)
    collector.AddPath(path);
  EXPECT_EQ(collector.common_head(), GetParam().head) << GetParam().what;
}

// The head is the very first element, and it must itself be a server name. So !root.example!x has
// none, although the same Path does yield root.example as a server. A Path without a head spoils
// the common one for good, as in the row where root, other and root follow each other. Paths that
// are empty or only white space are passed over and spoil nothing.
INSTANTIATE_TEST_SUITE_P(
    Paths, CommonHead,
    ::testing::Values(
        HeadCase{"no Path", {}, std::nullopt},
        HeadCase{"one Path", {"Root.Example!a.example!x"}, "root.example"},
        HeadCase{"case differs only", {"root.example!x", "ROOT.example!.POSTED!x"}, "root.example"},
        HeadCase{"two heads", {"root.example!x", "other.example!x"}, std::nullopt},
        HeadCase{"differ, then agree again",
                 {"root.example!x", "other.example!x", "root.example!x"},
                 std::nullopt},
        HeadCase{"a tail alone", {"root.example!x", "not-for-mail"}, std::nullopt},
        HeadCase{"a bare word first", {"root!x"}, std::nullopt},
        HeadCase{"a marker first", {"!root.example!x"}, std::nullopt},
        HeadCase{"an empty Path is none",
                 {"", "root.example!x", " \t", "root.example!y", ""},
                 "root.example"},
        HeadCase{"empty Paths only", {"", "\r\n "}, std::nullopt}));

// Blank Paths must leave the Path count, the counts per name and the head untouched, otherwise
// articles without the header would shift all three.
TEST(PathServerCollector, AnEmptyPathIsAnArticleWithoutOne) {
  PathServerCollector collector;
  collector.AddPath("root.example!a.example!x");
  collector.AddPath("");
  collector.AddPath(" \t");
  EXPECT_EQ(collector.paths(), 1);
  ASSERT_EQ(collector.servers().size(), 2u);
  EXPECT_EQ(collector.servers()[0].paths, 1);
  EXPECT_EQ(collector.common_head(), "root.example");
}

TEST(PathServerCollector, KeepsAtMostItsLimitOfNames) {
  PathServerCollector collector;
  std::string path;
  // Names n0 up to n(kMaxServers - 1) fill the collector, and the remaining five are turned away.
  for (size_t i = 0; i < PathServerCollector::kMaxServers + 5; ++i)
    path += "n" + std::to_string(i) + ".example!";
  collector.AddPath(path);
  // Once full, the collector still counts names it already holds, so n0 reaches two Paths, while
  // the first name turned away is refused a second time.
  collector.AddPath("n0.example!n" + std::to_string(PathServerCollector::kMaxServers) +
                    ".example!x");
  EXPECT_EQ(collector.servers().size(), PathServerCollector::kMaxServers);
  EXPECT_EQ(collector.servers().front().paths, 2);
  // Five refusals from the first Path and one from the second. Occurrences are counted, not
  // distinct names, as the sixth repeats an earlier one.
  EXPECT_EQ(collector.names_over_limit(), 6);
}

TEST(KnownServers, MarksTheRootAndTheListedHosts) {
  // The root entry, the root's Path identity and the user's list are given in forms that differ
  // from the names asked for: capitals, schemes, ports, brackets and an uncompressed IPv6 address.
  // Entries that can't be read, such as the one with a space and the empty one, must be passed
  // over without losing those around them.
  const KnownServers known("nntps://News.Example.NET:563", std::string("pathhost.example"),
                           {"Feeder.Example.ORG", "[2001:DB8::0:1]:8119", "snews://tls.example",
                            "bad entry!", "news.example.net", "10.0.0.1:1119", ""});
  // MarkOf is asked with names in the settled form the Path rule gives. It does not drop a
  // trailing dot itself, so feeder.example.org. is new although the host is listed.
  const std::vector<std::pair<std::string, ServerMark>> expected = {
      {"news.example.net", ServerMark::kRoot},  // also listed: the root wins
      {"pathhost.example", ServerMark::kRoot},  {"feeder.example.org", ServerMark::kListed},
      {"2001:db8::1", ServerMark::kListed},     {"tls.example", ServerMark::kListed},
      {"other.example", ServerMark::kNew},      {"bad", ServerMark::kNew},
      {"feeder.example.org.", ServerMark::kNew}};
  for (const auto& [name, mark] : expected)
    EXPECT_EQ(known.MarkOf(name), mark) << name;
}

// The port is ignored on both sides: a host known with a port is recognised without one or with
// another, and the reverse. A different host stays new whatever its port.
TEST(KnownServers, NamesWithAPortAreMarkedByTheirHost) {
  const KnownServers known("127.0.0.1:1119", std::string("news.root.test:8119"),
                           {"news.delta.test", "[2001:4860::1]:119", "news.other.test:563"});
  const std::vector<std::pair<std::string, ServerMark>> expected = {
      {"news.root.test", ServerMark::kRoot},         {"news.root.test:119", ServerMark::kRoot},
      {"news.delta.test:8119", ServerMark::kListed}, {"2001:4860::1", ServerMark::kListed},
      {"[2001:4860::1]:8119", ServerMark::kListed},  {"news.other.test", ServerMark::kListed},
      {"news.port.test:563", ServerMark::kNew},      {"[2001:4860::2]:119", ServerMark::kNew}};
  for (const auto& [name, mark] : expected)
    EXPECT_EQ(known.MarkOf(name), mark) << name;
}

// An unreadable root must not leave a part of itself behind as a host, so even its first word is
// new. With no identity and an empty list, nothing is left to match.
TEST(KnownServers, WithoutARootIdentityOrAReadableRoot) {
  const KnownServers known("not an entry", std::nullopt, {});
  EXPECT_EQ(known.MarkOf("not"), ServerMark::kNew);
  EXPECT_EQ(known.MarkOf("news.example.net"), ServerMark::kNew);
}

// A new name is given bare, with no note after it; the other two marks add theirs in parentheses.
TEST(KnownServers, FoundNamesAreListedWithTheirMarks) {
  EXPECT_EQ(FoundNameLine("news.example.net", ServerMark::kNew), "news.example.net");
  EXPECT_EQ(FoundNameLine("news.example.net", ServerMark::kRoot), "news.example.net (root server)");
  EXPECT_EQ(FoundNameLine("news.example.net", ServerMark::kListed),
            "news.example.net (in the list)");
}

}  // namespace
}  // namespace orvandel
