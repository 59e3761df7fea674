/*
 * Condenses the probes of each server into one summary and tells a server's history from it. A
 * summary is made in two ways: SummaryUpdate folds a new probe into the stored row in SQL, while
 * RebuildFrom and SummariesSince gather a server's rows and hand them to SummaryOfRows. Both ways
 * must give the same result, so a change to the rule belongs in both. Add only notes the keys of
 * probes that come out of order; Finish, called after the last Add, deletes those summaries and
 * rebuilds them. HistoryOfSummary then compares the two newest answers.
 */
#include "app/history/server_summaries.h"

#include <algorithm>
#include <utility>

namespace orvandel::history_sql {

namespace {

// Reads an answer from the 7 columns from `first` on; nothing when its scan is NULL.
std::optional<ProbeRow> AnswerAt(const Statement& s, int first) {
  if (!s.Int(first))
    return std::nullopt;
  ProbeRow row;
  row.scan_id = *s.Int(first);
  row.position = *s.Int(first + 1);
  row.when = *s.Int(first + 2);
  // The table keeps no outcome, since only answered probes are stored as answers; key and entry
  // are not filled in here and stay empty.
  row.outcome = "answered";
  row.banner = s.Text(first + 3);
  row.posting = s.Int(first + 4);
  row.fingerprint = s.Text(first + 5);
  row.login = s.Int(first + 6);
  return row;
}

// Fills seven parameters in the order AnswerAt reads the columns, so the two must change together.
void BindAnswer(Statement& s, int first, const std::optional<ProbeRow>& answer) {
  if (!answer) {
    // The NULL in the first of the seven is what AnswerAt later takes as "no answer".
    for (int i = 0; i < 7; ++i)
      sqlite3_bind_null(s.get(), first + i);
    return;
  }
  s.Bind(first, answer->scan_id);
  s.Bind(first + 1, answer->position);
  s.Bind(first + 2, answer->when);
  s.Bind(first + 3, answer->banner);
  s.Bind(first + 4, answer->posting);
  s.Bind(first + 5, answer->fingerprint);
  s.Bind(first + 6, answer->login);
}

// Walks the groups of the older answer only, so a group that first appears in the newer one is not
// reported.
ServerChanges ChangesBetween(const ProbeRow& before, const ProbeRow& after,
                             const std::vector<GroupRow>& groups_before,
                             const std::vector<GroupRow>& groups_after) {
  ServerChanges changes;
  // Comparing the optionals counts a banner that appears or vanishes as a change; login and
  // certificate below need a value on both sides.
  changes.banner = before.banner != after.banner;
  changes.posting = before.posting != after.posting;
  changes.login = before.login && after.login && before.login != after.login;
  changes.certificate =
      before.fingerprint && after.fingerprint && before.fingerprint != after.fingerprint;
  // Fractions of a day count: a high number going from 1000 to 1500 in 172800 seconds is 2 days
  // and a growth of 250 a day.
  const double days = static_cast<double>(after.when - before.when) / 86400.0;
  for (const GroupRow& old_group : groups_before) {
    const auto now = std::find_if(groups_after.begin(), groups_after.end(),
                                  [&](const GroupRow& g) { return g.name == old_group.name; });
    // An unknown count is taken as 0, so a group never known to hold articles cannot be gone.
    const bool carried = old_group.count.value_or(0) > 0;
    // A group is gone when it is no longer listed or when its count is now zero or unknown; it
    // then gets no growth.
    if (carried && (now == groups_after.end() || now->count.value_or(0) <= 0)) {
      changes.gone.push_back(old_group.name);
      continue;
    }
    // Two answers with the same start, such as two probes of one scan, give 0 days, and the test
    // keeps them from dividing by zero.
    if (now != groups_after.end() && old_group.high && now->high && days > 0)
      changes.growth.push_back(
          {old_group.name, static_cast<double>(*now->high - *old_group.high) / days});
  }
  return changes;
}

// The probes of servers, by key and newest first, `where` choosing them.
std::string ProbesQuery(const char* where) {
  // RebuildFrom reads these columns by index and closes a server when the key changes, so the
  // order of both the columns and the rows matters. `where` is pasted in as SQL text, not bound.
  return std::string(
             "SELECT p.scan_id, p.position, s.started, p.key, p.entry, p.outcome, p.banner,"
             " p.posting, p.certificate_fingerprint, p.login_required FROM probes p"
             " JOIN scans s ON s.id = p.scan_id WHERE ") +
         where + " ORDER BY p.key, s.started DESC, p.scan_id DESC, p.position DESC";
}

// Parameters follow the column order of the table: 5 to 11 are the newest answer, 12 to 18 the one
// before it, 19 to 21 the newest probe's place.
bool InsertSummary(Statement& insert, const ServerSummary& summary) {
  insert.Bind(1, summary.key);
  insert.Bind(2, summary.entry);
  insert.Bind(3, summary.first_seen);
  insert.Bind(4, summary.recent);
  BindAnswer(insert, 5, summary.answer);
  BindAnswer(insert, 12, summary.previous);
  insert.Bind(19, summary.newest_started);
  insert.Bind(20, summary.newest_scan);
  insert.Bind(21, summary.newest_position);
  return insert.StepOnce();
}

// Makes anew the summaries of the servers whose probes `probes` reads (by ProbesQuery).
bool RebuildFrom(sqlite3* db, Statement& probes, HistoryError& error) {
  // No columns are named, so the 21 values rely on the order in kServerSummariesSchema.
  Statement insert(db,
                   "INSERT OR REPLACE INTO server_summaries VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?,"
                   " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!insert.ok()) {
    error.message = ErrorOf(db, "cannot summarize the history");
    return false;
  }
  std::vector<ProbeRow> rows;
  int rc;
  bool ok = true;
  // `ok` is tested first, so a failed insert stops the reading before another step.
  while (ok && (rc = sqlite3_step(probes.get())) == SQLITE_ROW) {
    // Columns 0 to 5 are dereferenced and must not be NULL; the last four may be.
    ProbeRow row{*probes.Int(0),  *probes.Int(1), *probes.Int(2), *probes.Text(3), *probes.Text(4),
                 *probes.Text(5), probes.Text(6), probes.Int(7),  probes.Text(8),  probes.Int(9)};
    // A new key means the rows gathered so far are all of one server.
    if (!rows.empty() && rows.front().key != row.key) {
      ok = InsertSummary(insert, SummaryOfRows(rows));
      rows.clear();
    }
    rows.push_back(std::move(row));
  }
  // No key change follows the last server, so its rows are still waiting here; with no probes at
  // all nothing is inserted.
  if (ok && rc == SQLITE_DONE && !rows.empty())
    ok = InsertSummary(insert, SummaryOfRows(rows));
  if (!ok || rc != SQLITE_DONE) {
    error.message = ErrorOf(db, "cannot summarize the history");
    return false;
  }
  return true;
}

}  // namespace

// Several statements in one string: it needs a call that runs them all, as Run does, since a
// Statement prepares only the first.
const char kServerSummariesSchema[] =
    "CREATE TABLE server_summaries(key TEXT PRIMARY KEY, entry TEXT NOT NULL,"
    " first_seen INTEGER NOT NULL, recent TEXT NOT NULL,"
    " answer_scan INTEGER, answer_position INTEGER, answer_started INTEGER, answer_banner TEXT,"
    " answer_posting INTEGER, answer_fingerprint TEXT, answer_login INTEGER,"
    " previous_scan INTEGER, previous_position INTEGER, previous_started INTEGER,"
    " previous_banner TEXT, previous_posting INTEGER, previous_fingerprint TEXT,"
    " previous_login INTEGER, newest_started INTEGER NOT NULL, newest_scan INTEGER NOT NULL,"
    " newest_position INTEGER NOT NULL);"
    // Nothing reads a server's probes by key any more but a rebuild, which reads them all.
    "DROP INDEX probes_key;";

// `rows` must hold at least one row, and all of one key, because front() and back() are read
// unchecked.
ServerSummary SummaryOfRows(const std::vector<ProbeRow>& rows) {
  ServerSummary summary;
  summary.key = rows.front().key;
  summary.entry = rows.front().entry;
  // The last row is the oldest given; for SummariesSince that is the oldest in its period, not in
  // the whole history.
  summary.first_seen = rows.back().when;
  summary.newest_started = rows.front().when;
  summary.newest_scan = rows.front().scan_id;
  summary.newest_position = rows.front().position;
  const auto recent = static_cast<size_t>(kRecentScans);
  for (const ProbeRow& row : rows) {
    // A full `recent` is not enough to stop, as the answers may lie further back. Were
    // kRecentScans 3, the outcomes no, no, no, yes, yes would give "---" and still find both
    // answers.
    if (summary.recent.size() >= recent && summary.previous)
      break;
    if (summary.recent.size() < recent)
      summary.recent += row.outcome == "answered" ? 'a' : '-';
    if (row.outcome != "answered")
      continue;
    // Rows come newest first, so the first answer met is the newest and the second the one before
    // it; later ones are ignored.
    if (!summary.answer)
      summary.answer = row;
    else if (!summary.previous)
      summary.previous = row;
  }
  return summary;
}

// Works from the summary alone, except for the groups, which it asks of `groups_of` only when
// there are two answers to compare.
ServerHistory HistoryOfSummary(const ServerSummary& summary, const GroupsOf& groups_of) {
  ServerHistory server;
  server.key = summary.key;
  server.entry = summary.entry;
  server.first_seen = summary.first_seen;
  // Counts the outcomes kept, at most kRecentScans, not every scan: "a-aa" gives 4 scans, 3 of
  // them answered.
  server.scans = static_cast<int32_t>(summary.recent.size());
  server.answered =
      static_cast<int32_t>(std::count(summary.recent.begin(), summary.recent.end(), 'a'));
  if (summary.answer) {
    server.last_answered = summary.answer->when;
    server.banner = summary.answer->banner;
    if (summary.answer->posting)
      server.posting = *summary.answer->posting != 0;
  }
  // Answers that come from ReadSummaries carry no key or entry, so `groups_of` has to find the
  // probe by its scan and position.
  if (summary.answer && summary.previous)
    server.changes = ChangesBetween(*summary.previous, *summary.answer,
                                    groups_of(*summary.previous), groups_of(*summary.answer));
  return server;
}

// The numbered parameters let one bound value serve both the insert and the update: ?5 to ?11 are
// the answer, and a NULL ?5 leaves both kept answers alone. The new mark goes in front, so "a"
// before "--a" gives "a--a", cut at kRecentScans. The closing WHERE compares start, then scan,
// then position, and refuses an equal probe too. Check ok() before the first Add.
SummaryUpdate::SummaryUpdate(sqlite3* db)
    : db_(db),
      // A server's first probe is inserted; a newer one than the newest kept takes its place,
      // its answer the newest and the one before it the previous (the SET's right-hand sides
      // read the row as it was). An older one changes nothing: its server is made anew.
      upsert_(db,
              ("INSERT INTO server_summaries VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11,"
               " NULL, NULL, NULL, NULL, NULL, NULL, NULL, ?3, ?12, ?13)"
               " ON CONFLICT(key) DO UPDATE SET entry = excluded.entry,"
               " first_seen = min(first_seen, excluded.first_seen),"
               " recent = substr(excluded.recent || recent, 1, " +
               std::to_string(kRecentScans) +
               "),"
               " previous_scan = iif(?5 IS NULL, previous_scan, answer_scan),"
               " previous_position = iif(?5 IS NULL, previous_position, answer_position),"
               " previous_started = iif(?5 IS NULL, previous_started, answer_started),"
               " previous_banner = iif(?5 IS NULL, previous_banner, answer_banner),"
               " previous_posting = iif(?5 IS NULL, previous_posting, answer_posting),"
               " previous_fingerprint = iif(?5 IS NULL, previous_fingerprint, answer_fingerprint),"
               " previous_login = iif(?5 IS NULL, previous_login, answer_login),"
               " answer_scan = iif(?5 IS NULL, answer_scan, ?5),"
               " answer_position = iif(?5 IS NULL, answer_position, ?6),"
               " answer_started = iif(?5 IS NULL, answer_started, ?7),"
               " answer_banner = iif(?5 IS NULL, answer_banner, ?8),"
               " answer_posting = iif(?5 IS NULL, answer_posting, ?9),"
               " answer_fingerprint = iif(?5 IS NULL, answer_fingerprint, ?10),"
               " answer_login = iif(?5 IS NULL, answer_login, ?11),"
               " newest_started = ?3, newest_scan = ?12, newest_position = ?13"
               " WHERE (?3, ?12, ?13) > (newest_started, newest_scan, newest_position)")
                  .c_str()) {}

bool SummaryUpdate::Add(const ProbeRow& row) {
  const bool answered = row.outcome == "answered";
  upsert_.Bind(1, row.key);
  upsert_.Bind(2, row.entry);
  upsert_.Bind(3, row.when);
  upsert_.Bind(4, std::string(answered ? "a" : "-"));
  // An unanswered probe binds seven NULLs whatever else its row holds, which makes ?5 NULL in the
  // upsert.
  BindAnswer(upsert_, 5, answered ? std::optional<ProbeRow>(row) : std::nullopt);
  upsert_.Bind(12, row.scan_id);
  upsert_.Bind(13, row.position);
  if (!upsert_.StepOnce())
    return false;
  // No changed row means the WHERE refused the probe as not newer. The count is that of the last
  // write on the connection, so it is read before any other.
  if (sqlite3_changes(db_) == 0)
    out_of_order_.push_back(row.key);
  return true;
}

// The rebuild reads the probes table, so the scan's probes must be recorded there before this is
// called.
bool SummaryUpdate::Finish(HistoryError& error) {
  if (out_of_order_.empty())
    return true;
  // Rare (a clock set back, a scan recorded late): the servers concerned are made anew in one
  // reading of every probe.
  Statement forget(db_, "DELETE FROM server_summaries WHERE key = ?");
  if (!forget.ok()) {
    error.message = ErrorOf(db_, "cannot summarize the history");
    return false;
  }
  // Deleting the row is what makes the rebuild pick the server up; a key noted twice is merely
  // deleted twice.
  for (const std::string& key : out_of_order_) {
    forget.Bind(1, key);
    if (!forget.StepOnce()) {
      error.message = ErrorOf(db_, "cannot summarize the history");
      return false;
    }
  }
  out_of_order_.clear();
  return RebuildMissingSummaries(db_, error);
}

// A summary that exists is left as it is, even if its probes have changed, so a caller that wants
// it made anew must delete it first.
bool RebuildMissingSummaries(sqlite3* db, HistoryError& error) {
  Statement probes(db, ProbesQuery("p.key NOT IN (SELECT key FROM server_summaries)").c_str());
  if (!probes.ok()) {
    error.message = ErrorOf(db, "cannot summarize the history");
    return false;
  }
  return RebuildFrom(db, probes, error);
}

// The key "news.example" finds "news.example/119" and "news.example/563" but not
// "news.example.org/119", because a slash must follow it. The newest_ fields are not read and stay
// 0, which HistoryOfSummary does not mind.
std::optional<std::vector<ServerSummary>> ReadSummaries(sqlite3* db, const std::string& key,
                                                        HistoryError& error) {
  Statement read(db,
                 "SELECT key, entry, first_seen, recent, answer_scan, answer_position,"
                 " answer_started, answer_banner, answer_posting, answer_fingerprint, answer_login,"
                 " previous_scan, previous_position, previous_started, previous_banner,"
                 " previous_posting, previous_fingerprint, previous_login FROM server_summaries"
                 " WHERE ?1 = '' OR key = ?1 OR substr(key, 1, length(?1) + 1) = ?1 || '/'"
                 " ORDER BY key");
  if (!read.ok()) {
    error.message = ErrorOf(db, "cannot read the history");
    return std::nullopt;
  }
  read.Bind(1, key);
  std::vector<ServerSummary> summaries;
  int rc;
  while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
    ServerSummary summary;
    summary.key = *read.Text(0);
    summary.entry = *read.Text(1);
    summary.first_seen = *read.Int(2);
    summary.recent = *read.Text(3);
    // Columns 4 to 10 hold the newest answer and 11 to 17 the previous one, seven each as AnswerAt
    // expects.
    summary.answer = AnswerAt(read, 4);
    summary.previous = AnswerAt(read, 11);
    summaries.push_back(std::move(summary));
  }
  // An error midway drops the summaries already read rather than return part of them.
  if (rc != SQLITE_DONE) {
    error.message = ErrorOf(db, "cannot read the history");
    return std::nullopt;
  }
  return summaries;
}

// A scan started exactly at `since` counts. Answers before it are not seen, so a server with one
// answer in the period has no previous one and HistoryOfSummary finds no changes.
std::optional<std::vector<ServerSummary>> SummariesSince(sqlite3* db, const std::string& key,
                                                         int64_t since, HistoryError& error) {
  // Newest probe first within each server.
  Statement probes(db,
                   "SELECT p.scan_id, p.position, s.started, p.key, p.entry, p.outcome, p.banner,"
                   " p.posting, p.certificate_fingerprint, p.login_required FROM probes p"
                   " JOIN scans s ON s.id = p.scan_id WHERE s.started >= ?1 AND (?2 = '' OR"
                   " p.key = ?2 OR substr(p.key, 1, length(?2) + 1) = ?2 || '/') ORDER BY p.key,"
                   " s.started DESC, p.scan_id DESC, p.position DESC");
  if (!probes.ok()) {
    error.message = ErrorOf(db, "cannot read the history");
    return std::nullopt;
  }
  probes.Bind(1, since);
  probes.Bind(2, key);
  std::vector<ServerSummary> summaries;
  std::vector<ProbeRow> rows;
  int rc;
  while ((rc = sqlite3_step(probes.get())) == SQLITE_ROW) {
    ProbeRow row{*probes.Int(0),  *probes.Int(1), *probes.Int(2), *probes.Text(3), *probes.Text(4),
                 *probes.Text(5), probes.Text(6), probes.Int(7),  probes.Text(8),  probes.Int(9)};
    // The same grouping as in RebuildFrom: it needs the rows ordered by key, or one server would
    // be split into several summaries.
    if (!rows.empty() && rows.front().key != row.key) {
      summaries.push_back(SummaryOfRows(rows));
      rows.clear();
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    error.message = ErrorOf(db, "cannot read the history");
    return std::nullopt;
  }
  // The last server's rows are added only once the reading is known to have ended without error.
  if (!rows.empty())
    summaries.push_back(SummaryOfRows(rows));
  return summaries;
}

}  // namespace orvandel::history_sql
