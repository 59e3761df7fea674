/*
 * Feeds entry texts to ParseServerEntry and compares the host, port and TLS flag it returns, or
 * checks that it returns nothing. Accepted texts are a bare host, a host with a port, a bracketed
 * IPv6 literal and a URL, and the tables fix how port and scheme together decide on TLS. The
 * expected values come from two small builders whose default ports are the plain and the TLS one.
 */
#include "app/io/server_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/io/host_name.h"

namespace orvandel {

// How a failed expectation shows an entry.
void PrintTo(const ServerEntry& entry, std::ostream* out) {
  *out << ::testing::PrintToString(entry.host) << " port " << entry.port
       << (entry.tls ? " TLS" : " plain");
}

namespace {

using namespace std::string_literals;

// An entry text and its expected result; an empty optional would mean that the text is refused.
struct Case {
  std::string entry;
  std::optional<ServerEntry> parsed;
};

// Expected entry without TLS, on 119 unless a port is given.
ServerEntry Plain(std::string host, uint16_t port = 119) {
  return {std::move(host), port, false};
}
// Expected entry with TLS, on 563 unless a port is given.
ServerEntry Tls(std::string host, uint16_t port = 563) {
  return {std::move(host), port, true};
}

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // PrintToString escapes bytes that cannot be printed, so a failing entry such as the one with
    // \xe9 stays readable in the output.
    SCOPED_TRACE(::testing::PrintToString(c.entry));
    EXPECT_EQ(ParseServerEntry(c.entry), c.parsed);
  }
}

// The host is kept byte for byte: no lower-casing, no removal of the final dot and no tidying of
// 127.0.0.01. In 2001:db8::563 the last group belongs to the address and is not read as the TLS
// port.
TEST(ParseServerEntry, BareNamesAndAddressesReadAsThemselvesOnPort119) {
  ExpectCases({
      {"news.example.org", Plain("news.example.org")},
      {"NEWS.Example.ORG.", Plain("NEWS.Example.ORG.")},
      {"127.0.0.01", Plain("127.0.0.01")},
      {"caf\xe9.example", Plain("caf\xe9.example")},
      // More than one colon: a bare IPv6 literal, taken whole, as before.
      {"::1", Plain("::1")},
      {"fe80::1%lo", Plain("fe80::1%lo")},
      {"::ffff:127.0.0.1", Plain("::ffff:127.0.0.1")},
      {"2001:db8::563", Plain("2001:db8::563")},
  });
}

// One colon, or a colon after a closing bracket, starts a port. Port 563 turns TLS on by itself.
// Leading zeros do not matter, so 0119 is 119. In brackets the zone may follow % or %25, and both
// give fe80::1%lo.
TEST(ParseServerEntry, HostAndPort) {
  ExpectCases({
      {"127.0.0.1:1119", Plain("127.0.0.1", 1119)},
      {"news.example.org:8119", Plain("news.example.org", 8119)},
      {"news.example.org:119", Plain("news.example.org")},
      {"news.example.org:0119", Plain("news.example.org")},
      {"localhost:563", Tls("localhost")},
      {"h:1", Plain("h", 1)},
      {"h:65535", Plain("h", 65535)},
      {"[::1]", Plain("::1")},
      {"[::1]:1119", Plain("::1", 1119)},
      {"[::1]:563", Tls("::1")},
      {"[fe80::1%25lo]:1119", Plain("fe80::1%lo", 1119)},
      {"[fe80::1%lo]", Plain("fe80::1%lo")},
  });
}

TEST(ParseServerEntry, UrlForms) {
  ExpectCases({
      {"news://news.example.org", Plain("news.example.org")},
      {"news://news.example.org/", Plain("news.example.org")},
      {"nntp://news.example.org:8119", Plain("news.example.org", 8119)},
      {"NEWS://Host", Plain("Host")},
      {"news://[::1]", Plain("::1")},
      {"news://[::1]:1119/", Plain("::1", 1119)},
      {"news://127.0.0.1:563", Tls("127.0.0.1")},
      {"nntp://h:563", Tls("h")},
      {"nntps://127.0.0.1:5563", Tls("127.0.0.1", 5563)},
      {"nntps://news.example.org", Tls("news.example.org")},
      {"snews://[::1]", Tls("::1")},
      {"snews://[::1]:119", Tls("::1", 119)},
      {"SNEWS://h:1119", Tls("h", 1119)},
  });
}

TEST(ParseServerEntry, APlainEntryWithoutAPortTakesThePlainPortGiven) {
  struct Case {
    std::string entry;
    ServerEntry parsed;
  };
  const std::vector<Case> cases = {
      {"h", Plain("h", 1119)},
      {"::1", Plain("::1", 1119)},
      {"[::1]", Plain("::1", 1119)},
      {"news://h", Plain("h", 1119)},
      {"nntp://h/", Plain("h", 1119)},
      {"h:119", Plain("h")},
      {"h:563", Tls("h")},
      {"nntps://h", Tls("h")},
      {"snews://[::1]", Tls("::1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(ParseServerEntry(c.entry, 1119), c.parsed);
  }
}

// A port must be decimal digits from 1 to 65535 with nothing around them, so signs, spaces and
// 0x10 are refused, as is a number too long for any integer type. Brackets hold only an IPv6
// literal. The s suffix keeps the bytes after a NUL, so the parser sees the full text and must
// refuse it instead of stopping at the NUL.
TEST(ParseServerEntry, WhatIsNotAnEntry) {
  const std::vector<std::string> entries = {
      "",
      ":",
      ":1119",
      "h:",
      "h:0",
      "h:65536",
      "h:99999999999999999999",
      "h:-1",
      "h:+1",
      "h: 1",
      "h:1 ",
      "h:1x",
      "h:0x10",
      "[::1",
      "[::1]x",
      "[::1]:",
      "[::1]:65536",
      "[::1]::1",
      "[]",
      "[]:119",
      "[127.0.0.1]",
      "[news.example.org]:119",
      "[::1 ]",
      "[::1]/",
      "news://",
      "news:///",
      "news://:119",
      "news://::1",  // a literal in a URL needs brackets
      "nntps://::1:563",
      "news://h/alt.test",
      "news://h//",
      "news://user@h",
      "news:h",
      "news:/h",
      "http://h",
      "news://h:99999",
      "news.example.org ",
      " news.example.org",
      "news example.org",
      "news.example.org/",
      "*",
      "127.0.7.1\0evil.example"s,
      "h:119\0"s,
      "[::1\0]"s,
  };
  for (const std::string& entry : entries) {
    SCOPED_TRACE(::testing::PrintToString(entry));
    EXPECT_FALSE(ParseServerEntry(entry).has_value());
  }
}

// What the lists held and scanned before keeps its meaning: every entry that could name a host
// and has no single colon is itself on port 119, without TLS.
TEST(ParseServerEntry, EveryEntryScannedBeforeIsUnchanged) {
  const std::vector<std::string> entries = {"a",    "a.b",  "::",       "1::",  "a:b:c",
                                            "%::%", "-_.-", "\x80\xff", "::1.2"};
  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    // Guards the table itself: an entry that could not name a host would not belong to the rule
    // tested here.
    ASSERT_TRUE(CouldNameAHost(entry));
    EXPECT_EQ(ParseServerEntry(entry), Plain(entry));
  }
}

}  // namespace
}  // namespace orvandel
