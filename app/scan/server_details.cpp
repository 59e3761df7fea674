/*
 * Turns what a probe and the scan history know of a server into table cells, and picks and orders
 * the rows to show. CellOf is the centre: the text filter and the sort keys both read cells
 * through it, so what is searched and sorted by comes from the cell the table shows. ShownRows
 * filters the whole list and then sorts it, while InsertionPoint places one new row by the same
 * comparison. ServerDetails holds the rows and tells its observer of new ones, either singly or as
 * one range when a TellingHeld scope closes.
 */
#include "app/scan/server_details.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>

#include "app/transport/tls_verdict.h"

namespace orvandel {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char above 127 can be. Works byte by byte, so both sides of a comparison
// must pass through here.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// An empty part adds nothing, not even a separator, so callers can pass optional pieces unchecked:
// "required" joined with "login refused" gives "required, login refused", and an empty `into`
// gives just the part.
void Join(std::string& into, const std::string& part, const char* separator = ", ") {
  if (part.empty())
    return;
  if (!into.empty())
    into += separator;
  into += part;
}

std::string Words(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words)
    Join(joined, word, " ");
  return joined;
}

// A time as people read it in a table that sorts it: "2027-01-03 21:16", in UTC.
std::string UtcText(int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // gmtime_r fails when the year does not fit its field; the raw seconds are then shown instead of
  // reading an unfilled `parts`.
  if (gmtime_r(&time, &parts) == nullptr)
    return std::to_string(seconds);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
  return text;
}

// The text and the sort number are kept apart so that 9 sorts before 10, which their texts would
// not. The double is exact up to 2^53.
DetailsCell Number(int64_t value) {
  return {std::to_string(value), static_cast<double>(value), false};
}

// A missing value becomes a cell without a number, not a 0, so it sorts last instead of passing
// for the smallest value.
DetailsCell Number(std::optional<int64_t> value) {
  return value ? Number(*value) : DetailsCell{};
}

// The sort uses the full seconds, so two times within the same minute show the same text but still
// come in their true order.
DetailsCell Time(std::optional<int64_t> seconds) {
  if (!seconds)
    return {};
  return {UtcText(*seconds), static_cast<double>(*seconds), false};
}

// A wanted login is checked before the outcome and wins over it, so a server that refused the
// conversation for want of a login reads "login required" and not "refused".
std::string OutcomeText(const ProbeResult& result) {
  if (result.facts.access == ServerAccess::kLoginRequired)
    return "login required";
  switch (result.outcome) {
    case ProbeOutcome::kAnswered:
      return "answered";
    case ProbeOutcome::kRefused:
      return result.greeting_text.empty() ? "refused" : "refused: " + result.greeting_text;
    case ProbeOutcome::kUnreadableGreeting:
      return "unreadable greeting";
    case ProbeOutcome::kFailed:
    case ProbeOutcome::kHalted:
      break;
  }
  return "failed";
}

// Without a verdict the text is "plain", except after a failed probe, where the cell stays empty
// because nothing shows which kind of connection it was.
std::string TlsText(const ProbeResult& result) {
  if (result.row.tls)
    return TlsVerdictText(*result.row.tls);
  return result.outcome == ProbeOutcome::kFailed ? std::string() : "plain";
}

std::string PostingText(const ServerFacts& facts) {
  if (!facts.posting)
    return {};
  return *facts.posting ? "yes" : "no";
}

// Two independent facts share the cell: what the server asks for, then what became of the login.
// kLoginRequired with kWithheld gives "required, password withheld"; with kUnknown access the
// second part stands alone.
std::string LoginText(const ServerFacts& facts) {
  std::string text;
  switch (facts.access) {
    case ServerAccess::kUnknown:
      break;
    case ServerAccess::kOpen:
      text = "none needed";
      break;
    case ServerAccess::kLoginRequired:
      text = "required";
      break;
  }
  switch (facts.login) {
    case LoginAttempt::kNone:
      break;
    case LoginAttempt::kWithheld:
      Join(text, "password withheld");
      break;
    case LoginAttempt::kAccepted:
      Join(text, "logged in");
      break;
    case LoginAttempt::kRejected:
      Join(text, "login refused");
      break;
  }
  return text;
}

// Gives one comma-separated item per capability, with arguments after the keyword separated by
// spaces, for example "VERSION 2, READER, POST, COMPRESS DEFLATE". Without a list the text stays
// empty, even if some flags were set from the conversation.
std::string CapabilitiesText(const ServerCapabilities& offered) {
  if (!offered.listed)
    return {};
  std::string text;
  if (!offered.versions.empty())
    Join(text, "VERSION " + Words(offered.versions));
  Join(text, offered.implementation);
  const std::pair<bool, const char*> flags[] = {{offered.reader, "READER"},
                                                {offered.mode_reader, "MODE-READER"},
                                                {offered.post, "POST"},
                                                {offered.authinfo_user, "AUTHINFO USER"}};
  for (const auto& [offers, name] : flags) {
    if (offers)
      Join(text, name);
  }
  if (offered.authinfo_sasl)
    Join(text, offered.sasl_mechanisms.empty() ? std::string("SASL")
                                               : "SASL " + Words(offered.sasl_mechanisms));
  if (offered.starttls)
    Join(text, "STARTTLS");
  if (!offered.compress.empty())
    Join(text, "COMPRESS " + Words(offered.compress));
  const std::pair<bool, const char*> commands[] = {
      {offered.hdr, "HDR"}, {offered.over, "OVER"}, {offered.newnews, "NEWNEWS"}};
  for (const auto& [offers, name] : commands) {
    if (offers)
      Join(text, name);
  }
  if (!offered.list_keywords.empty())
    Join(text, "LIST " + Words(offered.list_keywords));
  return text;
}

// Shows the row's own speed text where there is one, but sorts by result.speed, so the wording of
// the text cannot affect the order. Without result.speed the cell is empty even if the row holds a
// text.
DetailsCell SpeedCell(const ProbeResult& result) {
  if (!result.speed)
    return {};
  std::string text;
  if (kSpeedCell < result.row.size() && result.row[kSpeedCell])
    text = *result.row[kSpeedCell];
  else
    text = std::to_string(*result.speed);
  return {text, static_cast<double>(*result.speed), false};
}

DetailsCell OldestDaysCell(const ServerDetailsRow& row, size_t group) {
  const std::vector<GroupFacts>& groups = row.result.facts.groups;
  if (group >= groups.size() || !groups[group].oldest_date)
    return {};
  // A date ahead of the report (a clock that is off) reads as an article of today.
  const int64_t age = std::max<int64_t>(0, row.reported_at - *groups[group].oldest_date);
  // Whole days, rounded down: an age of 100000 seconds gives 100000 / 86400 = 1, and anything
  // under 86400 gives 0.
  return Number(age / kSecondsPerDay);
}

// The plus flag writes the sign of a gain too: 12.34 gives "+12.3/day" and -0.5 gives "-0.5/day".
std::string GrowthText(double per_day) {
  char text[48];
  std::snprintf(text, sizeof text, "%+.1f/day", per_day);
  return text;
}

DetailsCell ChangesCell(const DetailsHistory& history) {
  DetailsCell cell;
  // Until changes are known the cell stays empty, because the flags at their defaults would
  // otherwise look like "nothing changed".
  if (!history.changes_known)
    return cell;
  // The certificate comes first in the text and is the one change that raises the warning; the
  // others are listed as plain information.
  if (history.certificate_changed) {
    Join(cell.text, "certificate changed");
    cell.warning = true;
  }
  if (history.banner_changed)
    Join(cell.text, "banner");
  if (history.posting_changed)
    Join(cell.text, "posting");
  if (history.login_changed)
    Join(cell.text, "login");
  for (const std::string& gone : history.groups_gone)
    Join(cell.text, gone + " gone");
  for (const auto& [group, per_day] : history.growth)
    Join(cell.text, group + " " + GrowthText(per_day));
  return cell;
}

DetailsCell HistoryCell(const ServerDetailsRow& row, DetailsColumnKind kind) {
  if (!row.history)
    return {};
  const DetailsHistory& history = *row.history;
  switch (kind) {
    case DetailsColumnKind::kFirstSeen:
      return Time(history.first_seen);
    case DetailsColumnKind::kLastAnswered:
      return Time(history.last_answered);
    case DetailsColumnKind::kAnswered:
      // Guards the division below. With scans above 0, "3 of 4" sorts as 0.75 and so comes above
      // "5 of 10" at 0.5, though 5 is the larger count.
      if (history.scans <= 0)
        return {};
      // By the share of its scans it answered.
      return {std::to_string(history.answered) + " of " + std::to_string(history.scans),
              static_cast<double>(history.answered) / history.scans, false};
    case DetailsColumnKind::kChanges:
      return ChangesCell(history);
    default:
      return {};
  }
}

DetailsCell TextCell(std::string text) {
  return {std::move(text), std::nullopt, false};
}

// Whether cells of `kind` sort as numbers.
bool NumericColumn(DetailsColumnKind kind) {
  // Must agree with CellOf: a kind listed here is sorted by the cell's number alone, so if its
  // cells carried only text they would all count as empty. A kind left out sorts by its text,
  // where "10" comes before "9".
  switch (kind) {
    case DetailsColumnKind::kConnectMs:
    case DetailsColumnKind::kGreetingMs:
    case DetailsColumnKind::kSpeed:
    case DetailsColumnKind::kGroupCount:
    case DetailsColumnKind::kGroupOldestDays:
    case DetailsColumnKind::kFirstSeen:
    case DetailsColumnKind::kLastAnswered:
    case DetailsColumnKind::kAnswered:
      return true;
    default:
      return false;
  }
}

// What a row sorts by in one column: a number, or a text in lower case; empty: nothing known.
struct SortKey {
  bool empty = true;
  double number = 0;
  std::string text;
};

SortKey SortKeyOf(const ServerDetailsRow& row, const DetailsColumn& column) {
  DetailsCell cell = CellOf(row, column);
  SortKey key;
  if (NumericColumn(column.kind)) {
    // The 0 put in for a missing number is never compared, since Before settles empty keys first.
    key.empty = !cell.number;
    key.number = cell.number.value_or(0);
  } else {
    key.empty = cell.text.empty();
    key.text = Lower(cell.text);
  }
  return key;
}

// Whether a row of key `x` sorts before one of `y`: empty cells last in either direction.
bool Before(const SortKey& x, const SortKey& y, bool numeric, bool descending) {
  // Handled before the direction is looked at, which is what keeps empty cells last when
  // descending. Two empty keys give false both ways and so count as equal, as a sort's ordering
  // requires.
  if (x.empty || y.empty)
    return !x.empty && y.empty;
  // Descending swaps the operands rather than negating the result. A negated "less than" would be
  // true for equal keys, which breaks the strict ordering std::stable_sort and std::upper_bound
  // rely on.
  if (numeric)
    return descending ? y.number < x.number : x.number < y.number;
  return descending ? y.text < x.text : x.text < y.text;
}

}  // namespace

// Ten fixed columns come first, then a pair per newsgroup, then five from the history and the
// banned list. Newsgroup y therefore sits at positions 10 + 2y and 11 + 2y, and two newsgroups
// make 10 + 4 + 5 = 19 columns. DetailsSort::column is a position in this list, so a change of
// order or of newsgroups changes what a stored position means.
std::vector<DetailsColumn> DetailsColumns(const std::vector<std::string>& groups) {
  using Kind = DetailsColumnKind;
  std::vector<DetailsColumn> columns = {
      {Kind::kServer, 0, "Server"},
      {Kind::kBanner, 0, "Banner"},
      {Kind::kOutcome, 0, "Outcome"},
      {Kind::kTls, 0, "TLS"},
      {Kind::kPosting, 0, "Posting"},
      {Kind::kLogin, 0, "Login"},
      {Kind::kCapabilities, 0, "Capabilities"},
      {Kind::kConnectMs, 0, "Connect ms"},
      {Kind::kGreetingMs, 0, "Greeting ms"},
      {Kind::kSpeed, 0, "Speed"},
  };
  for (size_t y = 0; y < groups.size(); ++y) {
    columns.push_back({Kind::kGroupCount, y, groups[y]});
    columns.push_back({Kind::kGroupOldestDays, y, groups[y] + " oldest (days)"});
  }
  const DetailsColumn history[] = {{Kind::kFirstSeen, 0, "First seen"},
                                   {Kind::kLastAnswered, 0, "Last answered"},
                                   {Kind::kAnswered, 0, "Answered"},
                                   {Kind::kChanges, 0, "Changes"},
                                   {Kind::kBanned, 0, "Banned"}};
  columns.insert(columns.end(), std::begin(history), std::end(history));
  return columns;
}

std::optional<int64_t> GroupCount(const ServerDetailsRow& row, size_t group) {
  const std::vector<GroupFacts>& groups = row.result.facts.groups;
  // Where facts exist they decide alone: a newsgroup that was not answered gives nothing, without
  // falling back on the row's cell.
  if (group < groups.size())
    return groups[group].answered ? std::optional<int64_t>(groups[group].count) : std::nullopt;
  // A result without facts (the blocking probe's) still has the row's estimate.
  const std::string* cell = GroupCell(row.result.row, group);
  int64_t count = 0;
  // from_chars reads the leading digits and ignores what follows, so "1234" gives 1234 and "12 x"
  // gives 12. An empty cell, one that starts with other text or a number too large for int64_t
  // sets an error and counts as unknown.
  if (cell == nullptr ||
      std::from_chars(cell->data(), cell->data() + cell->size(), count).ec != std::errc())
    return std::nullopt;
  return count;
}

DetailsCell CellOf(const ServerDetailsRow& row, const DetailsColumn& column) {
  const ProbeResult& result = row.result;
  switch (column.kind) {
    case DetailsColumnKind::kServer:
      return TextCell(row.entry);
    case DetailsColumnKind::kBanner:
      // The cell is absent when the row holds no banner, as its size is checked before it is
      // indexed; the greeting text then stands in.
      if (kBannerCell < result.row.size() && result.row[kBannerCell])
        return TextCell(*result.row[kBannerCell]);
      return TextCell(result.greeting_text);
    case DetailsColumnKind::kOutcome:
      return TextCell(OutcomeText(result));
    case DetailsColumnKind::kTls: {
      DetailsCell cell = TextCell(TlsText(result));
      // Warns on a certificate that was not verified. A server without a verdict gets no warning,
      // since there is no certificate to judge.
      cell.warning = result.row.tls && !result.row.tls->verified;
      return cell;
    }
    case DetailsColumnKind::kPosting:
      return TextCell(PostingText(result.facts));
    case DetailsColumnKind::kLogin:
      return TextCell(LoginText(result.facts));
    case DetailsColumnKind::kCapabilities:
      return TextCell(CapabilitiesText(result.facts.capabilities));
    case DetailsColumnKind::kConnectMs:
      return Number(result.facts.connect_ms);
    case DetailsColumnKind::kGreetingMs:
      return Number(result.facts.greeting_ms);
    case DetailsColumnKind::kSpeed:
      return SpeedCell(result);
    case DetailsColumnKind::kGroupCount:
      return Number(GroupCount(row, column.group));
    case DetailsColumnKind::kGroupOldestDays:
      return OldestDaysCell(row, column.group);
    case DetailsColumnKind::kFirstSeen:
    case DetailsColumnKind::kLastAnswered:
    case DetailsColumnKind::kAnswered:
    case DetailsColumnKind::kChanges:
      return HistoryCell(row, column.kind);
    case DetailsColumnKind::kBanned:
      // A server that is not banned gets an empty text rather than "no", so sorting by this column
      // puts the banned ones first in either direction.
      return TextCell(row.banned ? "banned" : "");
  }
  return {};
}

bool CarriesGroups(const ServerDetailsRow& row, const std::vector<int64_t>& minimum_counts) {
  // Takes the larger of the two sources, as a result may lack facts and have just its row's cells.
  // The inner min keeps the unsigned subtraction from wrapping: six cells give 6 - 4 = 2
  // newsgroups, two cells give 2 - 2 = 0.
  const size_t wanted =
      std::max(row.result.facts.groups.size(),
               row.result.row.size() - std::min(row.result.row.size(), kFirstGroupCell));
  for (size_t y = 0; y < minimum_counts.size() && y < wanted; ++y) {
    if (minimum_counts[y] <= 0)
      continue;
    const std::optional<int64_t> count = GroupCount(row, y);
    // An unknown count fails a positive minimum just as one that is too low does: with a minimum
    // of 100, both 99 and no answer reject the row.
    if (!count || *count < minimum_counts[y])
      return false;
  }
  return true;
}

bool PassesFilter(const ServerDetailsRow& row, const DetailsFilter& filter,
                  const std::vector<DetailsColumn>& columns) {
  const ServerFacts& facts = row.result.facts;
  if (filter.answered_only && row.result.outcome != ProbeOutcome::kAnswered)
    return false;
  // Compares an optional with true, so an unset value fails as well as a false one: the filter
  // wants posting known to be allowed. The login test below treats kUnknown access the same way.
  if (filter.posting && facts.posting != true)
    return false;
  if (filter.no_login && facts.access != ServerAccess::kOpen)
    return false;
  if (!CarriesGroups(row, filter.minimum_counts))
    return false;
  if (filter.text.empty())
    return true;
  // Comes last because it builds the cells, which costs far more than the tests above. The text
  // must lie within one cell; a match cannot run across two columns.
  const std::string wanted = Lower(filter.text);
  return std::any_of(columns.begin(), columns.end(), [&](const DetailsColumn& column) {
    return Lower(CellOf(row, column).text).find(wanted) != std::string::npos;
  });
}

std::vector<size_t> ShownRows(const std::vector<ServerDetailsRow>& rows,
                              const std::vector<DetailsColumn>& columns,
                              const DetailsFilter& filter, const DetailsSort& sort) {
  std::vector<size_t> shown;
  for (size_t k = 0; k < rows.size(); ++k) {
    if (PassesFilter(rows[k], filter, columns))
      shown.push_back(k);
  }
  // Also covers a position left over from a scan with more newsgroups: the rows then stay in the
  // order of the reports.
  if (!sort.column || *sort.column >= columns.size())
    return shown;
  // Keys are worked out once per shown row, not at each comparison, since each one builds a cell.
  // The vector is indexed by row number, not by place in `shown`, so entries of filtered-out rows
  // stay unused.
  std::vector<SortKey> keys(rows.size());
  for (size_t k : shown)
    keys[k] = SortKeyOf(rows[k], columns[*sort.column]);
  const bool numeric = NumericColumn(columns[*sort.column].kind);
  // `shown` starts in ascending row order, and a stable sort leaves equal keys that way, which
  // gives the order of the reports among ties.
  std::stable_sort(shown.begin(), shown.end(), [&](size_t a, size_t b) {
    return Before(keys[a], keys[b], numeric, sort.descending);
  });
  return shown;
}

// Does not apply the filter, so the caller must check PassesFilter first. `shown` must already be
// sorted under the same `sort`, as the binary search relies on it. Keys are built just for the
// rows the search visits. With shown values 10, 20, 20 ascending, a new 20 goes to place 3, after
// its equals.
size_t InsertionPoint(const std::vector<ServerDetailsRow>& rows,
                      const std::vector<DetailsColumn>& columns, const DetailsSort& sort,
                      const std::vector<size_t>& shown, size_t index) {
  if (!sort.column || *sort.column >= columns.size())
    return shown.size();
  const DetailsColumn& column = columns[*sort.column];
  const bool numeric = NumericColumn(column.kind);
  const SortKey key = SortKeyOf(rows[index], column);
  // After every row it does not sort before: equal ones were reported earlier.
  const auto at =
      std::upper_bound(shown.begin(), shown.end(), key, [&](const SortKey& x, size_t b) {
        return Before(x, SortKeyOf(rows[b], column), numeric, sort.descending);
      });
  return static_cast<size_t>(at - shown.begin());
}

void ServerDetails::Clear(std::vector<std::string> groups) {
  groups_ = std::move(groups);
  rows_.clear();
  // Needed when a TellingHeld scope is open: if it began at five rows and the list is cleared and
  // gets two new ones, the scope must tell of rows 0 and 1, not start from 5. The clearing itself
  // is told at once, even under a hold.
  untold_ = 0;
  if (observer_)
    observer_->DetailsCleared();
}

void ServerDetails::Add(std::string entry, ProbeResult result, int64_t reported_at) {
  rows_.push_back({std::move(entry), std::move(result), reported_at, std::nullopt, false});
  // Under a hold the row is stored but `untold_` stays put, so it keeps marking the first row the
  // closing scope has to tell of.
  if (holds_ > 0)
    return;
  // The row is in place and marked as told before the observer is called, so the observer can read
  // it by its index.
  untold_ = rows_.size();
  if (observer_)
    observer_->DetailsRowAdded(rows_.size() - 1);
}

ServerDetails::TellingHeld::TellingHeld(ServerDetails& details) : details_(details) {
  // Just the outermost scope sets the mark; an inner one doing so would drop the rows added before
  // it from the telling.
  if (details_.holds_++ == 0)
    details_.untold_ = details_.rows_.size();
}

ServerDetails::TellingHeld::~TellingHeld() {
  if (--details_.holds_ > 0)
    return;
  // Takes the old mark and moves it to the end in one step, before the observer runs. A scope that
  // starts at 5 rows and ends at 8 tells of first 5, count 3; one in which nothing was added tells
  // nothing.
  const size_t first = std::exchange(details_.untold_, details_.rows_.size());
  if (details_.observer_ && first < details_.rows_.size())
    details_.observer_->DetailsRowsAdded(first, details_.rows_.size() - first);
}

void ServerDetails::ScanOver() {
  if (observer_)
    observer_->DetailsScanOver();
}

// Replaces both the history and the banned mark, so a caller must pass the current `banned` value
// along. The observer is not told, and neither is it by SetBanned.
void ServerDetails::SetHistory(size_t index, std::optional<DetailsHistory> history, bool banned) {
  rows_[index].history = std::move(history);
  rows_[index].banned = banned;
}

void ServerDetails::SetBanned(size_t index, bool banned) {
  rows_[index].banned = banned;
}

}  // namespace orvandel
