// Writes the history file of the Server Details benchmark: SCANS scans of its 10,000 servers,
// one a day, recorded as the window's scans record them.
//   bench_make_details_history HISTORY_FILE [SCANS]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/history/history_store.h"
#include "app/scan/ui/scan_history_log.h"
#include "bench/details/details_servers.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_make_details_history HISTORY_FILE [SCANS]\n");
    return 2;
  }
  const int scans = argc > 2 ? std::atoi(argv[2]) : 100;
  orvandel::HistoryError error;
  const std::unique_ptr<orvandel::HistoryStore> store =
      orvandel::HistoryStore::Open(argv[1], error);
  if (!store) {
    std::fprintf(stderr, "%s\n", error.message.c_str());
    return 1;
  }
  for (int scan = 0; scan < scans; ++scan) {
    orvandel::ScanRecord record{orvandel::bench::ScanAt(scan), 200, 10, "window", {}};
    for (int server = 0; server < orvandel::bench::kDetailsServers; ++server) {
      record.servers.push_back(orvandel::ServerRecordOfProbe(
          orvandel::bench::DetailsEntry(server), orvandel::bench::DetailsResult(server, scan),
          orvandel::bench::DetailsGroups()));
    }
    if (!store->RecordScan(record, error)) {
      std::fprintf(stderr, "%s\n", error.message.c_str());
      return 1;
    }
  }
  return 0;
}
