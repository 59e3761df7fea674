// The servers of the Server Details benchmark: 10,000 entries of three wanted newsgroups, and
// what a probe of each found in scan `scan` (0 the oldest). Six in ten answer (every fifth of
// those inside TLS, its certificate changing now and then), one in ten wants a login, the rest
// fail; the newsgroups' high numbers grow from scan to scan and a banner changes now and then,
// so that the history's columns all have something to say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/scan/probe.h"
#include "app/scan/result_row.h"

namespace orvandel::bench {

inline constexpr int kDetailsServers = 10000;
inline constexpr int64_t kFirstScanAt = 1'790'000'000;  // Unix seconds of scan 0
inline constexpr int64_t kScanEvery = 86400;            // one scan a day

inline const std::vector<std::string>& DetailsGroups() {
  static const std::vector<std::string> groups = {"alt.test", "comp.lang.c", "news.groups"};
  return groups;
}

inline std::string DetailsEntry(int server) {
  return "news" + std::to_string(server) + ".provider" + std::to_string(server % 97) + ".example";
}

inline int64_t ScanAt(int scan) {
  return kFirstScanAt + int64_t{scan} * kScanEvery;
}

inline ProbeResult AnsweredResult(int server, int scan) {
  const std::vector<std::string>& groups = DetailsGroups();
  ProbeResult result;
  result.outcome = ProbeOutcome::kAnswered;
  result.row = EmptyResultRow(groups.size());
  result.row[kHostCell] = DetailsEntry(server);
  // A server upgrades its software every 40 scans.
  result.row[kBannerCell] = DetailsEntry(server) + " InterNetNews NNRP server INN 2.7." +
                            std::to_string((scan + server) / 40) + " ready (posting ok)";
  result.speed = static_cast<float>(50 + server % 900) / 10.0F;
  result.row[kSpeedCell] = std::to_string(50 + server % 900) + " KB/s";
  result.row[kPostingCell] = "Yes";
  if (server % 5 == 0) {
    TlsVerdict verdict;
    verdict.verified = server % 3 != 0;
    verdict.name = DetailsEntry(server);
    if (!verdict.verified)
      verdict.problems = {"self-signed"};
    verdict.version = "TLSv1.3";
    // A new certificate every 30 scans.
    verdict.fingerprint = std::string(56, 'a') + std::to_string(1000000 + server) +
                          std::to_string((scan + server) / 30);
    result.row.tls = verdict;
  }
  ServerFacts& facts = result.facts;
  ServerCapabilities& offered = facts.capabilities;
  offered.listed = true;
  offered.versions = {"2"};
  offered.implementation = "INN 2.7.1";
  offered.reader = true;
  offered.post = true;
  offered.authinfo_user = server % 3 == 0;
  offered.starttls = server % 5 != 0;
  offered.hdr = true;
  offered.over = true;
  offered.list_keywords = {"ACTIVE", "NEWSGROUPS", "OVERVIEW.FMT", "HEADERS"};
  facts.access = ServerAccess::kOpen;
  facts.posting = true;
  facts.connect_ms = 20 + server % 180;
  facts.greeting_ms = 5 + server % 40;
  for (size_t y = 0; y < groups.size(); ++y) {
    GroupFacts group;
    group.answered = (server + static_cast<int>(y)) % 7 != 0;
    if (group.answered) {
      group.low = 1000 + server % 500;
      group.high =
          group.low + 5000 + int64_t{scan} * (10 + server % 50) * static_cast<int64_t>(y + 1);
      group.count = group.high - group.low + 1;
      group.oldest_date = ScanAt(0) - int64_t{server % 3000} * kScanEvery;
      result.row[kFirstGroupCell + y] = std::to_string(group.count);
      ++result.found;
    }
    facts.groups.push_back(group);
  }
  return result;
}

inline ProbeResult DetailsResult(int server, int scan) {
  // Now and then a server that answers misses a scan.
  const int kind = server % 10;
  if (kind < 6 && (server + scan) % 23 != 0)
    return AnsweredResult(server, scan);
  ProbeResult result;
  result.row = EmptyResultRow(DetailsGroups().size());
  result.row[kHostCell] = DetailsEntry(server);
  if (kind == 6) {
    result.outcome = ProbeOutcome::kRefused;
    result.greeting_text = "authentication required for this server";
    result.facts.access = ServerAccess::kLoginRequired;
  } else {
    result.outcome = ProbeOutcome::kFailed;
  }
  return result;
}

}  // namespace orvandel::bench
