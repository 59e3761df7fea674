#include "app/cli/history_access.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <unordered_set>

#include "app/cli/output.h"
#include "app/history/banned_servers.h"
#include "app/history/server_key.h"
#include "app/scan/result_row.h"

namespace orvandel::cli {

namespace {

const char* OutcomeName(ServerStatus status) {
  switch (status) {
    case ServerStatus::kAnswered:
      return "answered";
    case ServerStatus::kRefused:
      return "refused";
    case ServerStatus::kUnreadableGreeting:
      return "unreadable";
    case ServerStatus::kFailed:
    case ServerStatus::kNotScanned:
      break;
  }
  return "failed";
}

// The estimated count at the start of a group cell ("count to span").
std::optional<int64_t> CountOfCell(const std::string& cell) {
  int64_t count = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), count);
  if (error != std::errc() || end == cell.data())
    return std::nullopt;
  return count;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words)
    joined += (joined.empty() ? "" : ", ") + word;
  return joined;
}

// The server's capabilities as the lines of its list would name them, in one text; nothing when
// it listed none.
std::optional<std::string> CapabilitiesText(const ServerCapabilities& offered) {
  if (!offered.listed)
    return std::nullopt;
  std::vector<std::string> lines;
  const auto with_words = [&](const char* name, const std::vector<std::string>& words) {
    std::string line = name;
    for (const std::string& word : words)
      line += " " + word;
    lines.push_back(std::move(line));
  };
  if (!offered.versions.empty())
    with_words("VERSION", offered.versions);
  if (!offered.implementation.empty())
    lines.push_back("IMPLEMENTATION " + offered.implementation);
  const std::pair<bool, const char*> flags[] = {
      {offered.reader, "READER"},   {offered.mode_reader, "MODE-READER"},
      {offered.post, "POST"},       {offered.starttls, "STARTTLS"},
      {offered.hdr, "HDR"},         {offered.over, "OVER"},
      {offered.newnews, "NEWNEWS"},
  };
  for (const auto& [offered_it, name] : flags) {
    if (offered_it)
      lines.push_back(name);
  }
  std::vector<std::string> authinfo;
  if (offered.authinfo_user)
    authinfo.push_back("USER");
  if (offered.authinfo_sasl)
    authinfo.push_back("SASL");
  if (!authinfo.empty())
    with_words("AUTHINFO", authinfo);
  if (!offered.sasl_mechanisms.empty())
    with_words("SASL", offered.sasl_mechanisms);
  if (!offered.compress.empty())
    with_words("COMPRESS", offered.compress);
  if (!offered.list_keywords.empty())
    with_words("LIST", offered.list_keywords);
  std::string text;
  for (const std::string& line : lines)
    text += (text.empty() ? "" : "\n") + line;
  return text;
}

// What the probe learned beyond the row: latency to the greeting, login, capabilities, posting
// and each wanted group's numbers and oldest date.
void AddFacts(const ServerFacts& facts, ServerRecord& record) {
  if (facts.connect_ms && facts.greeting_ms)
    record.latency_ms = *facts.connect_ms + *facts.greeting_ms;
  if (facts.access != ServerAccess::kUnknown)
    record.login_required = facts.access == ServerAccess::kLoginRequired;
  if (facts.posting)
    record.posting = facts.posting;
  record.capabilities = CapabilitiesText(facts.capabilities);
  for (size_t y = 0; y < record.groups.size() && y < facts.groups.size(); ++y) {
    const GroupFacts& found = facts.groups[y];
    if (!found.answered)
      continue;
    GroupRecord& group = record.groups[y];
    group.count = found.count;
    group.low = found.low;
    group.high = found.high;
    group.oldest = found.oldest_date;
  }
}

ServerRecord ServerRecordOf(const ServerResult& server, const std::vector<std::string>& groups) {
  ServerRecord record;
  record.entry = server.entry;
  record.key = server.server ? ServerHistoryKey(server.entry, server.server->port)
                             : HistoryKeyOf(server.entry);
  record.outcome = OutcomeName(server.status);
  if (server.speed)
    record.speed = *server.speed;
  if (kBannerCell < server.row.size())
    record.banner = server.row[kBannerCell];
  if (server.status == ServerStatus::kRefused)
    record.banner = server.refusal;
  if (kPostingCell < server.row.size() && server.row[kPostingCell])
    record.posting = *server.row[kPostingCell] == "Yes";
  record.tls = server.server && server.server->tls;
  if (server.certificate) {
    record.certificate_verified = server.certificate->verified;
    record.certificate_problems = Joined(server.certificate->problems);
    record.tls_version = server.certificate->version;
    if (!server.certificate->fingerprint.empty())
      record.certificate_fingerprint = server.certificate->fingerprint;
  }
  for (size_t y = 0; y < groups.size(); ++y) {
    GroupRecord group{groups[y], std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    if (const std::string* cell = GroupCell(server.row, y))
      group.count = CountOfCell(*cell);
    if (server.status == ServerStatus::kAnswered)
      record.groups.push_back(std::move(group));
  }
  AddFacts(server.facts, record);
  return record;
}

}  // namespace

std::unique_ptr<HistoryStore> OpenHistory(std::string_view command) {
  HistoryError error;
  std::unique_ptr<HistoryStore> history = HistoryStore::Open(kHistoryFile, error);
  if (!history)
    Complain(command, "without history: " + error.message);
  return history;
}

ScanRecord ScanRecordOf(const ScanResults& results) {
  ScanRecord scan;
  scan.when =
      std::chrono::duration_cast<std::chrono::seconds>(results.started.time_since_epoch()).count();
  scan.connections = results.settings.connections;
  scan.timeout_seconds = results.settings.timeout_seconds;
  scan.source = "cli";
  for (const ServerResult& server : results.servers) {
    if (server.status != ServerStatus::kNotScanned)
      scan.servers.push_back(ServerRecordOf(server, results.groups));
  }
  return scan;
}

void SkipBannedServers(std::string_view command, HistoryStore* history,
                       std::vector<std::string>& entries) {
  if (history == nullptr)
    return;
  HistoryError error;
  const std::optional<std::vector<std::string>> keys = history->BannedKeys(error);
  if (!keys) {
    Complain(command, "without the banned servers: " + error.message);
    return;
  }
  const std::unordered_set<std::string> banned(keys->begin(), keys->end());
  std::erase_if(entries, [&](const std::string& entry) {
    if (banned.count(HistoryKeyOf(entry)) == 0)
      return false;
    Complain(command, "skipped banned server " + entry);
    return true;
  });
}

void SkipBannedServersOf(std::string_view command, std::vector<std::string>& entries) {
  std::string problem;
  const BannedServers banned = BannedServers::Read(kHistoryFile, problem);
  if (!problem.empty())
    Complain(command, "without the banned servers: " + problem);
  std::erase_if(entries, [&](const std::string& entry) {
    if (!banned.Holds(entry))
      return false;
    Complain(command, "skipped banned server " + entry);
    return true;
  });
}

void RecordScan(std::string_view command, HistoryStore* history, const ScanResults& results) {
  if (history == nullptr)
    return;
  HistoryError error;
  if (!history->RecordScan(ScanRecordOf(results), error))
    Complain(command, "the scan was not recorded: " + error.message);
}

}  // namespace orvandel::cli
