// orvandel-cli history: what the recorded scans found of each server, as text or JSON; and the
// trimming of scans older than some days.
#include <time.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/history_access.h"
#include "app/cli/json_text.h"
#include "app/cli/output.h"
#include "app/history/server_key.h"

namespace orvandel::cli {

namespace {

constexpr char kCommand[] = "history";

constexpr char kHelp[] =
    "Usage: orvandel-cli history [ENTRY] [--format text|json] [--since DAYS]\n"
    "       orvandel-cli history --forget-older-than DAYS\n"
    "Tells what the recorded scans (history.sqlite in the working folder, the window's data\n"
    "folder) found of each server, or of the server ENTRY in any form: when it was first seen,\n"
    "when it last answered, how many of its last 10 scans it answered, and what changed since\n"
    "its previous answer (banner, posting, login, certificate, wanted newsgroups gone, new\n"
    "articles a day).\n"
    "\n"
    "  --format FORMAT  text (default) or json\n"
    "  --since DAYS     only the scans of the last DAYS days\n"
    "  --forget-older-than DAYS  removes the scans older than DAYS days, and tells how many\n"
    "\n"
    "Exit status: 0 done, 1 the history or standard output could not be read or written,\n"
    "2 usage error.\n";

constexpr int64_t kDaySeconds = 86400;

enum class Format { kText, kJson };

struct HistoryCommandLine {
  Format format = Format::kText;
  std::optional<int32_t> since_days;
  std::optional<int32_t> forget_days;
  bool help = false;
};

std::vector<OptionRule> OptionRules(HistoryCommandLine& line) {
  constexpr int32_t kMaxDays = std::numeric_limits<int32_t>::max() / kDaySeconds;
  return {
      {"format", 0, true,
       [&](const std::string& v) {
         if (v != "text" && v != "json")
           throw UsageError("takes text or json, not '" + v + "'");
         line.format = v == "json" ? Format::kJson : Format::kText;
       }},
      {"since", 0, true,
       [&](const std::string& v) { line.since_days = ReadWholeNumber(v, 0, kMaxDays); }},
      {"forget-older-than", 0, true,
       [&](const std::string& v) { line.forget_days = ReadWholeNumber(v, 0, kMaxDays); }},
      {"help", 'h', false, [&](const std::string&) { line.help = true; }},
  };
}

// "2027-01-03 20:25 UTC" for text, "2027-01-03T20:25:00Z" for JSON.
std::string TimeText(int64_t seconds, bool json) {
  const time_t t = static_cast<time_t>(seconds);
  tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  strftime(text, sizeof text, json ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%d %H:%M UTC", &utc);
  return text;
}

std::string PerDay(double per_day) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", per_day);
  return text;
}

std::string ChangeWords(const ServerChanges& changes) {
  std::string words;
  const auto add = [&](bool changed, const char* word) {
    if (changed)
      words += (words.empty() ? "" : ", ") + std::string(word);
  };
  add(changes.certificate, "certificate (warning: it is not the one seen before)");
  add(changes.banner, "banner");
  add(changes.posting, "posting");
  add(changes.login, "login");
  return words;
}

std::string ServerText(const ServerHistory& server) {
  std::string text =
      server.entry + "\n  first seen " + TimeText(server.first_seen, false) + ", last answered " +
      (server.last_answered ? TimeText(*server.last_answered, false) : "never") + ", answered " +
      std::to_string(server.answered) + " of its last " + std::to_string(server.scans) + " scans\n";
  if (!server.changes)
    return text;
  const ServerChanges& changes = *server.changes;
  const std::string changed = ChangeWords(changes);
  text += "  changed since its previous answer: " + (changed.empty() ? "nothing" : changed) + "\n";
  for (const std::string& gone : changes.gone)
    text += "  gone: " + gone + "\n";
  for (const GroupGrowth& growth : changes.growth)
    text += "  " + growth.name + ": " + PerDay(growth.per_day) + " new articles a day\n";
  return text;
}

std::string Bool(bool value) {
  return value ? "true" : "false";
}

std::string ChangesJson(const ServerChanges& changes) {
  std::string gone;
  for (const std::string& name : changes.gone)
    gone += (gone.empty() ? "" : ", ") + JsonString(name);
  std::string growth;
  for (const GroupGrowth& group : changes.growth)
    growth += (growth.empty() ? "" : ", ") + JsonString(group.name) + ": " + PerDay(group.per_day);
  return "{\"certificate\": " + Bool(changes.certificate) +
         ", \"banner\": " + Bool(changes.banner) + ", \"posting\": " + Bool(changes.posting) +
         ", \"login\": " + Bool(changes.login) + ", \"groups_gone\": [" + gone +
         "], \"articles_per_day\": {" + growth + "}}";
}

std::string ServerJson(const ServerHistory& server) {
  return "    {\"server\": " + JsonString(std::string(HostOfServerHistoryKey(server.key))) +
         ", \"entry\": " + JsonString(server.entry) +
         ", \"first_seen\": " + JsonString(TimeText(server.first_seen, true)) +
         ", \"last_answered\": " +
         (server.last_answered ? JsonString(TimeText(*server.last_answered, true)) : "null") +
         ", \"scans\": " + std::to_string(server.scans) +
         ", \"answered\": " + std::to_string(server.answered) +
         ", \"banner\": " + (server.banner ? JsonString(*server.banner) : "null") +
         ", \"posting\": " + (server.posting ? Bool(*server.posting) : "null") +
         ", \"changes\": " + (server.changes ? ChangesJson(*server.changes) : "null") + "}";
}

std::string Render(const std::vector<ServerHistory>& servers, Format format) {
  std::string out;
  if (format == Format::kText) {
    for (const ServerHistory& server : servers)
      out += ServerText(server);
    return out;
  }
  out = "{\"servers\": [";
  for (size_t i = 0; i < servers.size(); ++i)
    out += (i == 0 ? "\n" : ",\n") + ServerJson(servers[i]);
  return out + (servers.empty() ? "]}\n" : "\n]}\n");
}

int Forget(HistoryStore& history, int32_t days) {
  HistoryError error;
  const std::optional<int64_t> removed =
      history.ForgetOlderThan(NowSeconds() - int64_t{days} * kDaySeconds, error);
  if (!removed) {
    Complain(kCommand, error.message);
    return kFileFailed;
  }
  const std::string said = "Forgot " + std::to_string(*removed) +
                           (*removed == 1 ? " scan" : " scans") + " older than " +
                           std::to_string(days) + (days == 1 ? " day" : " days") + "\n";
  return WriteStandardOutput(said).ok ? kDone : kFileFailed;
}

}  // namespace

int RunHistoryCommand(std::span<const std::string> args) {
  HistoryCommandLine line;
  const CommandLine command_line =
      ReadCommandLine(kCommand, args, OptionRules(line), line.help, kHelp);
  if (command_line.end_with)
    return *command_line.end_with;
  const std::vector<std::string>& operands = command_line.operands;
  if (operands.size() > 1)
    return RejectCommandLine(kCommand, "takes one entry at most, not '" + operands[1] + "'");
  if (line.forget_days && (!operands.empty() || line.since_days))
    return RejectCommandLine(kCommand, "--forget-older-than takes no entry and no --since");
  if (!operands.empty() && HistoryKeyOf(operands.front()).empty())
    return RejectCommandLine(kCommand, "takes a server entry, not '" + operands.front() + "'");
  const std::unique_ptr<HistoryStore> history = OpenHistory(kCommand);
  if (!history)
    return kFileFailed;
  if (line.forget_days)
    return Forget(*history, *line.forget_days);
  const std::string key = operands.empty() ? "" : HistoryKeyOf(operands.front());
  const int64_t since = line.since_days ? NowSeconds() - int64_t{*line.since_days} * kDaySeconds
                                        : std::numeric_limits<int64_t>::min();
  HistoryError error;
  const std::optional<std::vector<ServerHistory>> servers = history->Servers(key, since, error);
  if (!servers) {
    Complain(kCommand, error.message);
    return kFileFailed;
  }
  return WriteStandardOutput(Render(*servers, line.format)).ok ? kDone : kFileFailed;
}

}  // namespace orvandel::cli
