/*
 * Turns reported probes into history records and gathers them in memory until the scan is over.
 * Add builds a record with ServerRecordOfProbe and appends it to the pending scan. Write moves
 * that scan into a HistoryJobs job, which opens the store and records it in one call. The first
 * Write closes the log: after it, both Add and Write do nothing.
 */
#include "app/scan/ui/scan_history_log.h"

#include <cstdio>
#include <utility>

#include "app/history/now_seconds.h"
#include "app/history/server_key.h"
#include "app/io/server_entry.h"

namespace orvandel {

namespace {

const char* OutcomeName(ProbeOutcome outcome) {
  switch (outcome) {
    case ProbeOutcome::kAnswered:
      return "answered";
    case ProbeOutcome::kRefused:
      return "refused";
    case ProbeOutcome::kUnreadableGreeting:
      return "unreadable";
    case ProbeOutcome::kFailed:
    case ProbeOutcome::kHalted:
      break;
  }
  return "failed";
}

}  // namespace

ServerRecord ServerRecordOfProbe(const std::string& entry, const ProbeResult& result,
                                 const std::vector<std::string>& groups) {
  ServerRecord record;
  record.entry = entry;
  const std::optional<ServerEntry> server = ParseServerEntry(entry, kNntpPort);
  // An entry that does not parse still gets a key, made from its text, so its probe is recorded
  // too.
  record.key = server ? ServerHistoryKey(entry, server->port) : HistoryKeyOf(entry);
  record.outcome = OutcomeName(result.outcome);
  if (result.speed)
    record.speed = *result.speed;
  if (kBannerCell < result.row.size())
    record.banner = result.row[kBannerCell];
  // For a refusal the greeting text replaces the banner cell stored just above, so this has to
  // come second.
  if (result.outcome == ProbeOutcome::kRefused)
    record.banner = result.greeting_text;
  if (result.facts.posting)
    record.posting = result.facts.posting;
  if (result.facts.access != ServerAccess::kUnknown)
    record.login_required = result.facts.access == ServerAccess::kLoginRequired;
  // 40 ms to connect and 25 ms to the greeting give 65; with only one of them measured the latency
  // stays unset instead of reading too low.
  if (result.facts.connect_ms && result.facts.greeting_ms)
    record.latency_ms = *result.facts.connect_ms + *result.facts.greeting_ms;
  if (result.row.tls) {
    record.tls = true;
    record.certificate_verified = result.row.tls->verified;
    std::string problems;
    for (const std::string& problem : result.row.tls->problems)
      problems += (problems.empty() ? "" : ", ") + problem;
    record.certificate_problems = problems;
    record.tls_version = result.row.tls->version;
    if (!result.row.tls->fingerprint.empty())
      record.certificate_fingerprint = result.row.tls->fingerprint;
  }
  if (result.outcome != ProbeOutcome::kAnswered)
    return record;
  for (size_t y = 0; y < groups.size(); ++y) {
    GroupRecord group{groups[y], std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    // Facts match the wanted groups by position. With three groups wanted and facts for two, the
    // third is recorded by name with its four values unset.
    if (y < result.facts.groups.size() && result.facts.groups[y].answered) {
      const GroupFacts& found = result.facts.groups[y];
      group.count = found.count;
      group.low = found.low;
      group.high = found.high;
      group.oldest = found.oldest_date;
    }
    record.groups.push_back(std::move(group));
  }
  return record;
}

ScanHistoryLog::ScanHistoryLog(std::string path, int32_t connections, int32_t timeout_seconds,
                               std::vector<std::string> groups, HistoryJobs& jobs)
    : path_(std::move(path)), groups_(std::move(groups)), jobs_(jobs) {
  scan_.when = NowSeconds();
  scan_.connections = connections;
  scan_.timeout_seconds = timeout_seconds;
  scan_.source = "window";
}

void ScanHistoryLog::Add(const std::string& entry, const ProbeResult& result) {
  if (!written_)
    scan_.servers.push_back(ServerRecordOfProbe(entry, result, groups_));
}

void ScanHistoryLog::Write() {
  if (written_)
    return;
  // Set before the checks below, so an empty scan or a refused job also counts as written and is
  // not tried again.
  written_ = true;
  if (scan_.servers.empty())
    return;
  // The job owns a copy of the path and the moved scan and holds nothing of the log, which may be
  // gone before it runs.
  const bool posted = jobs_.Post([path = path_, scan = std::move(scan_)] {
    HistoryError error;
    const std::unique_ptr<HistoryStore> store = HistoryStore::Open(path, error);
    if (!store || !store->RecordScan(scan, error))
      std::fprintf(stderr, "orvandel: the scan was not recorded: %s\n", error.message.c_str());
  });
  if (!posted)
    std::fprintf(stderr, "orvandel: the scan was not recorded: no thread to write it\n");
}

}  // namespace orvandel
