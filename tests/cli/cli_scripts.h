// Fake servers and files of the scan tests of orvandel-cli.
#pragma once

#include <string>
#include <vector>

#include "tests/support/fake_nntp_server.h"

namespace orvandel::testing {

// A server that answers every wanted newsgroup of `groups`. Its listing, four characters, comes
// after half a second, so its speed text is "0.00" on any machine (4 characters over 500 ms to
// 4 s), and outputs of two scans can be compared byte for byte.
inline NntpScript Answering(const std::vector<std::string>& groups, const std::string& banner) {
  NntpScript script;
  script.greeting = FakeLine("200 " + banner);
  for (const auto& name : groups)
    script.groups[name] = FakeLine("211 1500 1000 2622 " + name);
  script.list = FakeLines({"215", "."});
  script.list.delay_ms = 500;
  return script;
}

// A server of each kind a scan tells apart, in this order: one that answers alt.test and
// alt.<b>& (its banner full of HTML's special characters), one whose only count is 0, one whose
// listing breaks off, and one that refuses with its greeting.
inline std::vector<NntpScript> FourKindsOfServers() {
  NntpScript zero_counts = Answering({}, "empty");
  zero_counts.greeting = FakeLine("201 empty");
  zero_counts.groups["alt.test"] = FakeLine("211 0 1 0 alt.test");
  NntpScript listing_fails = Answering({"alt.test"}, "fails later");
  listing_fails.list = FakeReply{"215 list follows\r\nalt.", FakeEnd::kReset};
  NntpScript refused;
  refused.greeting = FakeLine("502 no");
  return {Answering({"alt.test", "alt.<b>&"}, "Tom's <news> & co"), zero_counts, listing_fails,
          refused};
}

// The bytes of a file of `lines`, each followed by CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines)
    bytes += line + "\r\n";
  return bytes;
}

}  // namespace orvandel::testing
