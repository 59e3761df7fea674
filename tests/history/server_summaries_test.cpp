// The per-server summaries the history keeps as it records: what the history tells of every
// server read from them is what its probes tell, for scans recorded in order and out of it,
// a server twice in one scan, trimming, and a file of version 1 migrated.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/history/history_store.h"
#include "tests/support/history_file.h"
#include "tests/support/temp_dir.h"

namespace orvandel {
namespace {

using test_support::OpenHistoryOrFail;
using test_support::SqlConnection;
using test_support::TempDir;

constexpr int64_t kDay = 86400;
constexpr int64_t kStart = 1'700'000'000;

// Everything the history tells of each server, in one text to compare.
std::string Told(HistoryStore& store, const std::string& key, int64_t since) {
  HistoryError error;
  const auto servers = store.Servers(key, since, error);
  EXPECT_TRUE(servers) << error.message;
  std::ostringstream told;
  for (const ServerHistory& s : servers.value_or(std::vector<ServerHistory>{})) {
    if (s.key == "old.example/119")  // the scan that makes `since` leave one out
      continue;
    told << s.key << " " << s.entry << " first " << s.first_seen << " last "
         << s.last_answered.value_or(-1) << " " << s.answered << "/" << s.scans << " banner "
         << s.banner.value_or("-") << " posting " << (s.posting ? int{*s.posting} : -1);
    if (s.changes) {
      const ServerChanges& c = *s.changes;
      told << " changes " << c.banner << c.posting << c.login << c.certificate << " gone";
      for (const std::string& g : c.gone)
        told << " " << g;
      told << " growth";
      for (const GroupGrowth& g : c.growth)
        told << " " << g.name << "=" << g.per_day;
    }
    told << "\n";
  }
  return told.str();
}

// Server `s` in scan `n`: answering in most scans, its banner, posting, login, certificate and
// high numbers changing now and then.
ServerRecord ServerInScan(int s, int n) {
  ServerRecord server;
  server.entry = "news" + std::to_string(s) + ".example";
  server.key = server.entry + "/119";
  server.outcome = (n + s) % 3 == 0 ? "failed" : "answered";
  if (server.outcome != "answered")
    return server;
  server.banner = "ready " + std::to_string((n / 4 + s) % 3);
  server.posting = (n / 5) % 2 == 0;
  server.login_required = (n / 7) % 2 == 1;
  server.certificate_fingerprint = (n / 6 + s) % 2 == 0 ? "aa" : "bb";
  server.groups.push_back({"alt.test", 10, 1, 100 + int64_t{n} * (s + 1), std::nullopt});
  if ((n + s) % 4 != 1)
    server.groups.push_back({"comp.misc", 5, 1, 50 + int64_t{n}, std::nullopt});
  return server;
}

// 24 scans of 5 servers a day apart, two recorded late (older than the newest already kept),
// one with a server twice, the last ten in order.
void RecordScans(HistoryStore& store) {
  const int order[] = {0,  1,  2,  3,  5,  4,  6,  7,  8,  9,  12, 10,
                       11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
  for (int n : order) {
    ScanRecord scan{kStart + n * kDay, 15, 10, "cli", {}};
    for (int s = 0; s < 5; ++s)
      scan.servers.push_back(ServerInScan(s, n));
    if (n == 9)
      scan.servers.push_back(ServerInScan(2, n + 1));
    HistoryError error;
    ASSERT_TRUE(store.RecordScan(scan, error)) << error.message;
  }
}

// The same history read from the summaries and from the probes: an older scan of another server
// makes `since` leave a scan out, and the history is then made from the probes.
TEST(ServerSummaries, TellWhatTheProbesTell) {
  TempDir dir;
  auto store = OpenHistoryOrFail(dir.File("history.sqlite"));
  RecordScans(*store);
  HistoryError error;
  ServerRecord old;
  old.entry = "old.example";
  old.key = "old.example/119";
  old.outcome = "failed";
  ASSERT_TRUE(store->RecordScan({kStart - 10 * kDay, 15, 10, "cli", {old}}, error));
  for (const std::string& key : {std::string(), std::string("news2.example")}) {
    SCOPED_TRACE(key);
    const std::string summaries = Told(*store, key, 0);
    EXPECT_EQ(summaries, Told(*store, key, kStart - kDay));
    EXPECT_NE(summaries, "");
  }
  // Trimmed: the servers left are summarized from the scans left.
  ASSERT_TRUE(store->ForgetOlderThan(kStart + 15 * kDay, error)) << error.message;
  ASSERT_TRUE(store->RecordScan({kStart - 10 * kDay, 15, 10, "cli", {old}}, error));
  EXPECT_EQ(Told(*store, "", 0), Told(*store, "", kStart - kDay));
  EXPECT_NE(Told(*store, "", 0).find(" first " + std::to_string(kStart + 15 * kDay)),
            std::string::npos);
}

// A file of version 1 (no summaries): opening it summarizes what it holds.
TEST(ServerSummaries, AFileOfVersionOneIsSummarizedWhenOpened) {
  TempDir dir;
  const std::string path = dir.File("history.sqlite");
  std::string before;
  {
    auto store = OpenHistoryOrFail(path);
    RecordScans(*store);
    before = Told(*store, "", 0);
  }
  {
    SqlConnection file(path);
    ASSERT_TRUE(
        file.Run("DROP TABLE server_summaries; CREATE INDEX probes_key ON probes(key, scan_id);"
                 " PRAGMA user_version = 1"));
  }
  auto store = OpenHistoryOrFail(path);
  EXPECT_EQ(Told(*store, "", 0), before);
  EXPECT_NE(before, "");
}

}  // namespace
}  // namespace orvandel
