// The scan history with 10,000 servers of three wanted newsgroups each: the time one scan takes
// to record (median over the scans), the file's growth per scan, and the time the per-server
// history of every server takes to read once SCANS scans are kept.
//   bench_history DATA_FOLDER [SCANS]
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/history/history_store.h"
#include "bench/support/timing.h"

namespace {

using orvandel::bench::Clock;
using orvandel::bench::Median;
using orvandel::bench::Ms;

constexpr int kServers = 10000;

// Builds the record from the scan number alone, so a repeated run stores the same data. Server `s`
// has the same key in every scan, and scans lie 86,400 seconds apart.
orvandel::ScanRecord ScanOf(int scan) {
  orvandel::ScanRecord record{1'700'000'000 + int64_t{scan} * 86400, 200, 10, "cli", {}};
  for (int s = 0; s < kServers; ++s) {
    orvandel::ServerRecord server;
    server.entry = server.key = "news" + std::to_string(s) + ".example.net";
    // One server in four answers, 2,500 of the 10,000; the others carry only entry, key and
    // outcome, with no groups.
    server.outcome = s % 4 == 0 ? "answered" : "failed";
    if (server.outcome == "answered") {
      server.banner = "news" + std::to_string(s) + ".example.net InterNetNews NNRP server ready";
      server.posting = true;
      server.latency_ms = 40 + s % 100;
      // Only the last number depends on the scan, growing by 20 each time: 2500 in scan 0, 2560 in
      // scan 3.
      for (const char* name : {"alt.test", "comp.misc", "news.groups"})
        server.groups.push_back({name, 1500, 1000, 2500 + int64_t{scan} * 20, std::nullopt});
    }
    record.servers.push_back(std::move(server));
  }
  return record;
}

// Adds the write-ahead log to the database file, since SQLite can hold committed pages there until
// a checkpoint. A file that does not exist counts as 0 bytes.
int64_t FileBytes(const std::string& path) {
  int64_t bytes = 0;
  for (const char* suffix : {"", "-wal"}) {
    struct stat st {};
    if (::stat((path + suffix).c_str(), &st) == 0)
      bytes += st.st_size;
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_history DATA_FOLDER [SCANS]\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/history.sqlite";
  const int scans = argc > 2 ? std::atoi(argv[2]) : 100;
  orvandel::HistoryError error;
  std::unique_ptr<orvandel::HistoryStore> store = orvandel::HistoryStore::Open(path, error);
  if (!store) {
    std::fprintf(stderr, "%s\n", error.message.c_str());
    return 1;
  }
  std::vector<double> record_ms;
  for (int scan = 0; scan < scans; ++scan) {
    // Built before the clock starts, so that only RecordScan is timed.
    const orvandel::ScanRecord record = ScanOf(scan);
    const auto start = Clock::now();
    if (!store->RecordScan(record, error)) {
      std::fprintf(stderr, "%s\n", error.message.c_str());
      return 1;
    }
    record_ms.push_back(Ms(Clock::now() - start));
  }
  // Taken while the store is still open, which is why the log's bytes matter here.
  const int64_t bytes = FileBytes(path);
  const auto start = Clock::now();
  const auto servers = store->Servers("", 0, error);
  const double read_ms = Ms(Clock::now() - start);
  std::printf("record one scan of %d servers: median %.1f ms (max %.1f ms)\n", kServers,
              Median(record_ms), *std::max_element(record_ms.begin(), record_ms.end()));
  // Megabytes are decimal, and the growth is the whole size divided by the scans: 50,000,000 bytes
  // after 100 scans print as 50.0 MB and 0.50 MB.
  std::printf("file after %d scans: %.1f MB, %.2f MB per scan\n", scans, bytes / 1e6,
              bytes / 1e6 / scans);
  // A read that returns nothing is reported as 0 servers and does not change the exit code.
  std::printf("history of %zu servers over %d scans: %.0f ms\n", servers ? servers->size() : 0,
              scans, read_ms);
  return 0;
}
