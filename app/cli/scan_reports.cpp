#include "app/cli/scan_reports.h"

#include <time.h>

#include <cmath>

#include <string_view>
#include <vector>

#include "app/cli/json_text.h"
#include "app/io/lines_file.h"
#include "app/io/words.h"
#include "app/scan/html_report.h"
#include "app/scan/result_block.h"
#include "app/scan/speed_text.h"

namespace orvandel::cli {

namespace {

// These words become the "status" values of the JSON report, so a changed word changes what
// scripts reading it must match.
std::string_view StatusName(ServerStatus status) {
  switch (status) {
    case ServerStatus::kNotScanned:
      return "not scanned";
    case ServerStatus::kAnswered:
      return "answered";
    case ServerStatus::kRefused:
      return "refused";
    case ServerStatus::kUnreadableGreeting:
      return "unreadable greeting";
    case ServerStatus::kFailed:
      return "failed";
  }
  return "failed";
}

// "2026-12-22T08:30:00Z".
std::string UtcText(std::chrono::system_clock::time_point when) {
  const time_t seconds = std::chrono::system_clock::to_time_t(when);
  tm parts{};
  // Fills the caller's own struct, where gmtime would use one shared by the whole process.
  gmtime_r(&seconds, &parts);
  // A date with a four-digit year takes 20 characters and the terminator, which leaves room to
  // spare.
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

std::string OptionalString(const std::optional<std::string>& text) {
  // Keeps absent and empty apart: no text gives a bare null, an empty text gives a pair of quotes.
  return text ? JsonString(*text) : "null";
}

std::string Cell(const ResultRow& row, size_t cell) {
  // A row may be shorter than the cell asked for. That and a cell without a value both give null.
  return cell < row.size() ? OptionalString(row[cell]) : "null";
}

std::string Bool(bool value) {
  return value ? "true" : "false";
}

// The count of an estimate cell "COUNT to SPAN": its first word, as the reply gave it.
std::string CountOf(const std::string& estimate) {
  // The word is returned without quotes, to stand as a number in the JSON: "1200 to 3 days" gives
  // 1200. An estimate without words gives null.
  const std::vector<std::string_view> words = SplitWords(estimate);
  return words.empty() ? "null" : std::string(words.front());
}

std::string Certificate(const std::optional<TlsVerdict>& verdict) {
  if (!verdict)
    return "null";
  std::string problems;
  // The separator goes before each problem but the first, so a verdict without problems yields an
  // empty array.
  for (const std::string& problem : verdict->problems)
    problems += (problems.empty() ? "" : ", ") + JsonString(problem);
  return "{\"verified\": " + Bool(verdict->verified) + ", \"name\": " + JsonString(verdict->name) +
         ", \"problems\": [" + problems + "], \"version\": " + JsonString(verdict->version) + "}";
}

// The speed figure as a JSON number in the window's float text; null when not measured or not
// finite (a listing read within a millisecond: its text is "Infi").
std::string Speed(const std::optional<float>& speed) {
  // JSON has no notation for infinity or NaN. The window's wording for such a speed is still in
  // "speed_text", which comes from the row.
  if (!speed || !std::isfinite(*speed))
    return "null";
  return FloatText(*speed);
}

std::string Strings(const std::vector<std::string>& words) {
  std::string text = "[";
  for (size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : ", ") + JsonString(words[i]);
  return text + "]";
}

std::string OptionalNumber(const std::optional<int64_t>& number) {
  return number ? std::to_string(*number) : "null";
}

std::string OptionalBool(const std::optional<bool>& value) {
  return value ? Bool(*value) : "null";
}

std::string_view AccessName(ServerAccess access) {
  switch (access) {
    case ServerAccess::kOpen:
      return "open";
    case ServerAccess::kLoginRequired:
      return "required";
    case ServerAccess::kUnknown:
      break;
  }
  return "unknown";
}

// What became of the login the scan had for the server; null where none was given.
std::string LoginAttemptName(LoginAttempt attempt) {
  switch (attempt) {
    case LoginAttempt::kWithheld:
      return JsonString("withheld");
    case LoginAttempt::kAccepted:
      return JsonString("accepted");
    case LoginAttempt::kRejected:
      return JsonString("rejected");
    case LoginAttempt::kNone:
      break;
  }
  return "null";
}

// What a CAPABILITIES list said; null when the server listed none.
std::string Capabilities(const ServerCapabilities& offered) {
  if (!offered.listed)
    return "null";
  return "{\"version\": " + Strings(offered.versions) +
         ", \"implementation\": " + JsonString(offered.implementation) +
         ", \"reader\": " + Bool(offered.reader) +
         ", \"mode_reader\": " + Bool(offered.mode_reader) + ", \"post\": " + Bool(offered.post) +
         ", \"authinfo_user\": " + Bool(offered.authinfo_user) +
         ", \"authinfo_sasl\": " + Bool(offered.authinfo_sasl) +
         ", \"sasl\": " + Strings(offered.sasl_mechanisms) +
         ", \"starttls\": " + Bool(offered.starttls) +
         ", \"compress\": " + Strings(offered.compress) + ", \"hdr\": " + Bool(offered.hdr) +
         ", \"over\": " + Bool(offered.over) + ", \"newnews\": " + Bool(offered.newnews) +
         ", \"list\": " + Strings(offered.list_keywords) + "}";
}

// A newsgroup's numbers and its oldest article's date, members after the estimate's.
std::string GroupNumbers(const ServerFacts& facts, size_t y) {
  if (y >= facts.groups.size() || !facts.groups[y].answered)
    return ", \"low\": null, \"high\": null, \"oldest\": null";
  const GroupFacts& group = facts.groups[y];
  const std::string oldest = group.oldest_date
                                 ? JsonString(UtcText(std::chrono::system_clock::time_point(
                                       std::chrono::seconds(*group.oldest_date))))
                                 : "null";
  return ", \"low\": " + std::to_string(group.low) + ", \"high\": " + std::to_string(group.high) +
         ", \"oldest\": " + oldest;
}

void AppendServer(std::string* out, const ServerResult& server,
                  const std::vector<std::string>& groups) {
  const ResultRow& row = server.row;
  std::string posting = "null";
  if (kPostingCell < row.size() && row[kPostingCell])
    posting = Bool(*row[kPostingCell] == "Yes");
  const std::string banner =
      server.status == ServerStatus::kRefused ? JsonString(server.refusal) : Cell(row, kBannerCell);
  *out += "    {\"entry\": " + JsonString(server.entry);
  if (server.server) {
    *out += ", \"host\": " + JsonString(server.server->host) +
            ", \"port\": " + std::to_string(server.server->port) +
            ", \"tls\": " + Bool(server.server->tls);
  } else {
    *out += ", \"host\": null, \"port\": null, \"tls\": null";
  }
  *out += ",\n     \"status\": " + JsonString(StatusName(server.status)) +
          ", \"reachable\": " + Bool(server.status == ServerStatus::kAnswered) +
          ", \"certificate\": " + Certificate(server.certificate) +
          ",\n     \"banner\": " + banner + ", \"posting\": " + posting +
          ", \"speed\": " + Speed(server.speed) + ", \"speed_text\": " + Cell(row, kSpeedCell) +
          ",\n     \"found\": " + std::to_string(server.found) + ", \"groups\": [";
  for (size_t y = 0; y < groups.size(); ++y) {
    const std::string* estimate = GroupCell(row, y);
    *out += std::string(y == 0 ? "" : ",") + "\n       {\"name\": " + JsonString(groups[y]) +
            ", \"count\": " + (estimate ? CountOf(*estimate) : "null") +
            ", \"estimate\": " + (estimate ? JsonString(*estimate) : "null") +
            GroupNumbers(server.facts, y) + "}";
  }
  const ServerFacts& facts = server.facts;
  *out += "],\n     \"login\": " + JsonString(AccessName(facts.access)) +
          ", \"login_attempt\": " + LoginAttemptName(facts.login) +
          ", \"posting_allowed\": " + OptionalBool(facts.posting) +
          ", \"connect_ms\": " + OptionalNumber(facts.connect_ms) +
          ", \"greeting_ms\": " + OptionalNumber(facts.greeting_ms) +
          ",\n     \"capabilities\": " + Capabilities(facts.capabilities) + "}";
}

}  // namespace

std::string ScanText(const ScanResults& results) {
  std::vector<std::string> lines;
  // `block_order` holds indexes into `results.servers`. A server whose index is not in it gets no
  // block in the text.
  for (const size_t position : results.block_order) {
    const ServerResult& server = results.servers[position];
    for (BlockLine& line : ResultBlock(server.entry, server.row, results.groups))
      lines.push_back(std::move(line.text));
  }
  return JoinLinesCrlf(lines);
}

std::string ScanHtml(const ScanResults& results) {
  std::vector<ResultRow> rows;
  // The rows are copied because HtmlReport takes a list of rows alone and `results` is const.
  rows.reserve(results.servers.size());
  for (const ServerResult& server : results.servers)
    rows.push_back(server.row);
  return HtmlReport(rows, results.groups);
}

std::string ScanJson(const ScanResults& results) {
  const ScanSettings& settings = results.settings;
  const ScanTotals totals = CountStatuses(results.servers);
  std::string out = "{\n  \"format\": \"orvandel-cli scan\", \"version\": 2,\n";
  out += "  \"started\": " + JsonString(UtcText(results.started)) +
         ", \"elapsed_ms\": " + std::to_string(results.elapsed_ms) +
         ", \"stopped\": " + Bool(results.stopped) + ",\n";
  out += "  \"options\": {\"servers\": " + JsonString(settings.servers_file) +
         ", \"groups\": " + JsonString(settings.groups_file) +
         ", \"connections\": " + std::to_string(settings.connections) +
         ", \"timeout_seconds\": " + std::to_string(settings.timeout_seconds) +
         ", \"port\": " + std::to_string(settings.plain_port) + "},\n";
  out += "  \"groups\": [";
  for (size_t y = 0; y < results.groups.size(); ++y)
    out += (y == 0 ? "" : ", ") + JsonString(results.groups[y]);
  out += "],\n";
  out += "  \"totals\": {\"servers\": " + std::to_string(totals.servers) +
         ", \"answered\": " + std::to_string(totals.answered) +
         ", \"refused\": " + std::to_string(totals.refused) +
         ", \"unreadable\": " + std::to_string(totals.unreadable) +
         ", \"failed\": " + std::to_string(totals.failed) +
         ", \"not_scanned\": " + std::to_string(totals.not_scanned) + "},\n";
  out += "  \"servers\": [";
  for (size_t k = 0; k < results.servers.size(); ++k) {
    out += k == 0 ? "\n" : ",\n";
    AppendServer(&out, results.servers[k], results.groups);
  }
  out += results.servers.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace orvandel::cli
