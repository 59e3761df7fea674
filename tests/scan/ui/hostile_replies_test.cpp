// Hostile servers and server entries in a scan through the real window: each ends its own probe
// with a clear outcome (log line and mark), the scan completes, and memory stays bounded (a
// figure read from the process).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/transport/line_connection.h"
#include "tests/scan/scan_fixture.h"
#include "tests/support/process_memory.h"

namespace orvandel::test_support {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

constexpr size_t kLimit = LineConnection::kMaxLineBytes;
constexpr size_t kStatusLimit = LineConnection::kMaxStatusLineBytes;

// `text` padded with `filler` to `bytes` bytes.
std::string Padded(const std::string& text, size_t bytes, char filler = 'x') {
  return text + std::string(bytes - text.size(), filler);
}

struct HostileProbe {
  const char* what;
  std::string entry;  // the server list line
  NntpScript script;
  std::string log;  // what follows the entry in the log line
  int32_t mark;     // unresponsive mark
  bool connects;    // whether the fake server is reached at all
  size_t results;   // results lines (a block of four, or none)
};

NntpScript Answering(void (*change)(NntpScript&)) {
  NntpScript script = AnsweringScript({"alt.test"});
  change(script);
  return script;
}

TEST(HostileReplies, EachProbeEndsWithAClearOutcomeAndTheScanCompletes) {
  // With "502 ", a line just at the status line limit.
  const std::string long_text(kStatusLimit - 4, 't');
  const std::vector<HostileProbe> cases = {
      {"an entry with a NUL: not probed, though the part before it is a server",
       "127.0.0.1\0evil.example"s, AnsweringScript({"alt.test"}), "   server not found", 1, false,
       0},
      {"an entry with a blank", "127.0.0.1 evil", AnsweringScript({"alt.test"}),
       "   server not found", 1, false, 0},
      {"a greeting trickling in, a byte every 100 ms", "127.0.0.1", Answering([](NntpScript& s) {
         s.greeting = FakeLine("200 news server ready, slowly");
         s.greeting.byte_gap_ms = 100;
       }),
       "   server not found", 1, true, 0},
      {"a listing trickling in, a byte every 100 ms", "127.0.0.1", Answering([](NntpScript& s) {
         s.list = FakeListing(3);
         s.list.byte_gap_ms = 100;
       }),
       "   server not found", 1, true, 0},
      {"a refusal just at the status line limit is logged whole", "127.0.0.1",
       Answering([](NntpScript& s) { s.greeting = FakeLine(Padded("502 ", kStatusLimit, 't')); }),
       "   " + long_text, 1, true, 0},
      {"a refusal over the status line limit", "127.0.0.1", Answering([](NntpScript& s) {
         s.greeting = FakeLine(Padded("502 ", kStatusLimit + 1, 't'));
       }),
       "   server not found", 1, true, 0},
      {"a greeting over the status line limit", "127.0.0.1",
       Answering([](NntpScript& s) { s.greeting = FakeLine(Padded("200 ", kStatusLimit + 1)); }),
       "   server not found", 1, true, 0},
      {"a greeting over the line limit", "127.0.0.1",
       Answering([](NntpScript& s) { s.greeting = FakeLine("200 " + std::string(kLimit, 'x')); }),
       "   server not found", 1, true, 0},
      {"a GROUP reply at the status line limit", "127.0.0.1", Answering([](NntpScript& s) {
         s.groups["alt.test"] = FakeLine(Padded("211 5 1 5 alt.test ", kStatusLimit));
       }),
       "   found 1 newsgroups", 0, true, 4},
      // It cannot be passed over: the listing's read fails too.
      {"a GROUP reply over the status line limit", "127.0.0.1", Answering([](NntpScript& s) {
         s.groups["alt.test"] = FakeLine(Padded("211 5 1 5 alt.test ", kStatusLimit + 1));
       }),
       "   server not found", 1, true, 0},
      {"a LIST status line over the status line limit", "127.0.0.1", Answering([](NntpScript& s) {
         s.list = FakeLine(Padded("215 ", kStatusLimit + 1));
         s.list.bytes += FakeListing(3).bytes;
       }),
       "   server not found", 1, true, 0},
      {"a greeting that never ends", "127.0.0.1", Answering([](NntpScript& s) {
         s.greeting = FakeReply{std::string(64 * 1024, 'x'), FakeEnd::kRepeat};
       }),
       "   server not found", 1, true, 0},
      {"listing lines of a mebibyte without end: a hundred are read", "127.0.0.1",
       Answering([](NntpScript& s) {
         // Every other line opens as a listing does, so none ends it before the hundredth.
         s.list = FakeReply{"215 list follows\r\n" + std::string(kLimit, 'l') + "\r\n",
                            FakeEnd::kRepeat};
       }),
       "   found 1 newsgroups", 0, true, 4},
      {"binary junk for a greeting", "127.0.0.1",
       Answering([](NntpScript& s) { s.greeting = FakeReply{"\x01\xfe\x00\x80junk\r\n"s}; }),
       "   unreadable greeting", 1, true, 0},
      {"a reset right after the greeting", "127.0.0.1",
       Answering([](NntpScript& s) { s.greeting = FakeLine("200 ready", FakeEnd::kReset); }),
       "   server not found", 1, true, 0},
  };
  // The peak is taken per case: each hostile server alone must stay bounded. (Over the whole
  // table an AddressSanitizer build would add up every case's freed memory, which its quarantine
  // keeps resident.)
  int64_t largest_growth = 0;
  for (const HostileProbe& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ResetPeakResident());
    const PeakGrowth peak;
    {
      ScanWindow scan({c.script});
      scan.Prepare({c.entry}, {"alt.test"}, "1", "1");
      scan.Start();
      ASSERT_TRUE(scan.WaitStopped());
      EXPECT_EQ(scan.page.serverLogList.Lines(), Lines{c.entry + c.log});
      EXPECT_EQ(scan.server.connections(), c.connects ? 1 : 0);
      EXPECT_EQ(scan.page.resultsList.Count(), static_cast<int>(c.results));
      EXPECT_EQ(scan.servers.serverListBox.Lines(), Lines{c.entry});  // the entry stays as written
      // Marked unresponsive or not: pruning takes it out or keeps it.
      EXPECT_EQ(scan.PruneUnresponsive().size(), static_cast<size_t>(c.mark));
    }
    // A mebibyte line is held a few times over at most; nothing grows with what a server sends.
    const auto growth = static_cast<int64_t>(peak.GrowthBytes());
    EXPECT_LT(growth, int64_t{48} << 20) << "peak grew by " << growth << " bytes";
    largest_growth = std::max(largest_growth, growth);
  }
  RecordProperty("peak_growth_bytes", std::to_string(largest_growth));
}

}  // namespace
}  // namespace orvandel::test_support
