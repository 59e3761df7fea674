/*
 * Builds news addresses from server entries and compares the text for the server alone and for a
 * group on it, then parses addresses back into entries. The scheme carries the TLS flag and the
 * port is written where the scheme and the default port 119 do not say enough, so an address loses
 * nothing of its entry.
 */
#include "app/io/news_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvandel {
namespace {

TEST(NewsAddress, FollowsTheUrlRules) {
  struct Case {
    ServerEntry server;
    std::string address;  // of the server
    std::string group_address;
  };
  // A plain server leaves out port 119 and shows another one; a TLS server shows its port even
  // when it is 563. An IPv6 literal goes into brackets, and the % before its zone becomes %25, so
  // fe80::1%lo turns into [fe80::1%25lo]. The host keeps its case and its final dot.
  const std::vector<Case> cases = {
      // A bare host on 119: "news://" and the entry, as every address has been built.
      {{"news.example.org", 119, false},
       "news://news.example.org",
       "news://news.example.org/alt.test"},
      {{"NEWS.Example.ORG.", 119, false},
       "news://NEWS.Example.ORG.",
       "news://NEWS.Example.ORG./alt.test"},
      {{"127.0.0.1", 119, false}, "news://127.0.0.1", "news://127.0.0.1/alt.test"},
      {{"127.0.0.1", 1119, false}, "news://127.0.0.1:1119", "news://127.0.0.1:1119/alt.test"},
      {{"::1", 119, false}, "news://[::1]", "news://[::1]/alt.test"},
      {{"::1", 1119, false}, "news://[::1]:1119", "news://[::1]:1119/alt.test"},
      {{"fe80::1%lo", 119, false}, "news://[fe80::1%25lo]", "news://[fe80::1%25lo]/alt.test"},
      {{"localhost", 563, true}, "snews://localhost:563", "snews://localhost:563/alt.test"},
      {{"127.0.0.1", 5563, true}, "snews://127.0.0.1:5563", "snews://127.0.0.1:5563/alt.test"},
      {{"::1", 563, true}, "snews://[::1]:563", "snews://[::1]:563/alt.test"},
      {{"h", 119, true}, "snews://h:119", "snews://h:119/alt.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(NewsServerAddress(c.server), c.address);
    EXPECT_EQ(NewsGroupAddress(c.server, "alt.test"), c.group_address);
  }
}

// The group is appended after a slash without escaping, so the plus signs stay, and an empty group
// leaves just the slash.
TEST(NewsAddress, TheGroupIsTakenAsGiven) {
  const ServerEntry server{"h", 119, false};
  EXPECT_EQ(NewsGroupAddress(server, ""), "news://h/");
  EXPECT_EQ(NewsGroupAddress(server, "comp.lang.c++"), "news://h/comp.lang.c++");
}

// An address read back as an entry names the same server: the two rules agree.
TEST(NewsAddress, ReadsBackAsTheSameServer) {
  const std::vector<std::string> entries = {
      "news.example.org", "::1",          "[::1]:1119",       "127.0.0.1:1119",
      "localhost:563",    "[fe80::1%lo]", "nntps://h:5563",   "snews://[::1]:119",
      "nntp://h:563",     "fe80::2%eth0", "news://h.example/"};
  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    const std::optional<ServerEntry> server = ParseServerEntry(entry);
    ASSERT_TRUE(server.has_value());
    EXPECT_EQ(ParseServerEntry(NewsServerAddress(*server)), server);
  }
}

}  // namespace
}  // namespace orvandel
