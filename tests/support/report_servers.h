// The servers of the scan whose report is kept once as tests/support/golden/report.html (see
// golden_report.h): the window's and orvandel-cli's report tests scan the same four kinds.
#pragma once

#include <string>
#include <vector>

#include "tests/support/fake_nntp_server.h"

namespace orvandel::test_support {

// Makes a server that greets with "200 " + `banner` and answers every newsgroup of `groups`
// with "211 1500 1000 2622 NAME" (the tests choose how it answers the listing).
using AnsweringServer = NntpScript (*)(const std::vector<std::string>& groups,
                                       const std::string& banner);

// A server of each kind a scan tells apart, in this order: one that answers alt.test and
// alt.<b>& (its banner full of HTML's special characters), one whose only count is 0, one whose
// listing breaks off, and one that refuses with its greeting.
inline std::vector<NntpScript> FourKindsOfServers(AnsweringServer answering) {
  NntpScript zero_counts = answering({}, "empty");
  zero_counts.greeting = FakeLine("201 empty");
  zero_counts.groups["alt.test"] = FakeLine("211 0 1 0 alt.test");
  NntpScript listing_fails = answering({"alt.test"}, "fails later");
  listing_fails.list = FakeReply{"215 list follows\r\nalt.", FakeEnd::kReset};
  NntpScript refused;
  refused.greeting = FakeLine("502 no");
  return {answering({"alt.test", "alt.<b>&"}, "Tom's <news> & co"), zero_counts, listing_fails,
          refused};
}

}  // namespace orvandel::test_support
