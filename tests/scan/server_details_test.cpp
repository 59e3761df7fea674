// The Server Details table's pure logic: the cells a probe's result and its history give, the
// filter, "groups to find" and the sort (numbers as numbers, empty cells last either way).
#include "app/scan/server_details.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvandel {
namespace {

// Builds rows of probe results by hand and checks what the details table makes of them, with no
// window and no network. Row turns a short Server into a full table row, and Rows gives the five
// that most of the tests share. ShownRows answers with indexes into those rows, which Entries
// turns into names to compare. kGroups decides the newsgroup columns, so every list of counts, in
// a server or in a filter, follows its order. The last three tests drive ServerDetails itself and
// compare the calls its observer received.
const std::vector<std::string> kGroups = {"alt.test", "comp.lang.c"};
// In seconds, the unit of every time in these rows.
constexpr int64_t kDay = 86400;
// A fixed report time: the age of a group's oldest article is counted back from it, so the
// expected days don't depend on the clock.
constexpr int64_t kReported = 1800000000;

// What a test says of one server; Rows fills it by position, so the order of the fields matters.
// An empty optional stands for something the probe did not learn, which must give an empty cell
// and not a zero or a "no".
struct Server {
  std::string entry;
  ProbeOutcome outcome = ProbeOutcome::kAnswered;
  ServerAccess access = ServerAccess::kOpen;
  std::optional<bool> posting;
  std::vector<std::optional<int64_t>> counts;  // per wanted newsgroup; nothing: no 211
  std::optional<int64_t> connect_ms;
  std::optional<float> speed;
  std::string greeting_text;
};

// An empty `counts` leaves the facts without any groups, while a missing entry in it adds a group
// that did not answer. So {2, nothing} gives two groups, the second unanswered, and {} gives none,
// the case in which GroupCount falls back on the text cells of the result row.
ServerDetailsRow Row(const Server& server) {
  ServerDetailsRow row;
  row.entry = server.entry;
  row.reported_at = kReported;
  ProbeResult& result = row.result;
  result.outcome = server.outcome;
  result.greeting_text = server.greeting_text;
  result.row = EmptyResultRow(kGroups.size());
  result.facts.access = server.access;
  result.facts.posting = server.posting;
  result.facts.connect_ms = server.connect_ms;
  result.speed = server.speed;
  for (const std::optional<int64_t>& count : server.counts) {
    GroupFacts group;
    group.answered = count.has_value();
    // The 0 stored for a missing count means nothing by itself; only `answered` tells it from a
    // real count of 0, as with the "0" of news.b and the empty cell of NEWS.E.
    group.count = count.value_or(0);
    result.facts.groups.push_back(group);
  }
  return row;
}

// a: posting, open, 5 and 2 articles; b: login required, 3 and 0; c: refused; d: failed;
// e: posting, open, 2 and 7 articles.
std::vector<ServerDetailsRow> Rows() {
  using O = ProbeOutcome;
  using A = ServerAccess;
  // Tests address these rows by index, so new ones belong at the end. The values are chosen to
  // expose wrong comparisons: speed 9.5 against 10 would sort the other way as text, NEWS.E would
  // come first if capitals counted, and its second newsgroup has no count where news.b has a count
  // of 0.
  return {
      Row({"news.a", O::kAnswered, A::kOpen, true, {5, 2}, 10, 10.0f, ""}),
      Row({"news.b", O::kAnswered, A::kLoginRequired, false, {3, 0}, 40, std::nullopt, ""}),
      Row({"news.c", O::kRefused, A::kUnknown, std::nullopt, {}, 5, std::nullopt, "go away"}),
      Row({"news.d", O::kFailed, A::kUnknown, std::nullopt, {}, std::nullopt, std::nullopt, ""}),
      Row({"NEWS.E", O::kAnswered, A::kOpen, true, {2, std::nullopt}, std::nullopt, 9.5f, ""})};
}

// `shown` holds indexes into `rows`, which itself is never reordered; the names come out in the
// order of `shown`.
std::vector<std::string> Entries(const std::vector<ServerDetailsRow>& rows,
                                 const std::vector<size_t>& shown) {
  std::vector<std::string> entries;
  for (size_t k : shown)
    entries.push_back(rows[k].entry);
  return entries;
}

// Searches by kind and newsgroup, so that no test depends on a column's place: the count of
// comp.lang.c, group 1, is found at 12. Columns that belong to no newsgroup match the default
// group 0. A column not found marks the test as failed but still returns 0, because gtest's fatal
// checks can't be used in a function that returns a value.
size_t ColumnOf(DetailsColumnKind kind, size_t group = 0) {
  const std::vector<DetailsColumn> columns = DetailsColumns(kGroups);
  for (size_t k = 0; k < columns.size(); ++k) {
    if (columns[k].kind == kind && columns[k].group == group)
      return k;
  }
  ADD_FAILURE() << "no such column";
  return 0;
}

// Ten columns of the probe, two for each newsgroup and five of the history make 19 here. Each
// further newsgroup moves the history's columns two places to the right.
TEST(ServerDetails, ColumnsAreTheProbesThenEachNewsgroupThenTheHistory) {
  std::vector<std::string> titles;
  for (const DetailsColumn& column : DetailsColumns(kGroups))
    titles.push_back(column.title);
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "Server", "Banner", "Outcome", "TLS", "Posting", "Login", "Capabilities",
                        "Connect ms", "Greeting ms", "Speed", "alt.test", "alt.test oldest (days)",
                        "comp.lang.c", "comp.lang.c oldest (days)", "First seen", "Last answered",
                        "Answered", "Changes", "Banned"}));
}

// Every condition of a filter must hold, and one left empty, false or 0 lets all rows pass. The
// sort is left empty, so the rows that remain keep the order of the reports.
TEST(ServerDetails, FilterAndGroupsToFindLeaveTheMatchedServers) {
  // The filter is written by position: text, answered only, posting, no login, then the least
  // count for each newsgroup.
  struct Case {
    const char* what;
    DetailsFilter filter;
    std::vector<std::string> shown;
  };
  // For {3, 1}, news.a passes with 5 and 2, while news.b has 3 but fails on its 0 for the second
  // group. For {0, 1}, NEWS.E drops out too, since a group without an answer can't meet a least
  // count of 1.
  const Case cases[] = {
      {"nothing asked", {}, {"news.a", "news.b", "news.c", "news.d", "NEWS.E"}},
      {"answered only", {"", true, false, false, {}}, {"news.a", "news.b", "NEWS.E"}},
      {"posting", {"", false, true, false, {}}, {"news.a", "NEWS.E"}},
      {"no login: the unknown ones are not known to need none",
       {"", false, false, true, {}},
       {"news.a", "NEWS.E"}},
      {"text in any letter case", {"news.e", false, false, false, {}}, {"NEWS.E"}},
      {"text in another cell", {"GO AWAY", false, false, false, {}}, {"news.c"}},
      {"text and a box", {"news", false, true, false, {}}, {"news.a", "NEWS.E"}},
      {"alt.test >= 3 and comp.lang.c >= 1", {"", false, false, false, {3, 1}}, {"news.a"}},
      {"a least count of 0 asks nothing",
       {"", false, false, false, {0, 0}},
       {"news.a", "news.b", "news.c", "news.d", "NEWS.E"}},
      {"at least, not more than",
       {"", false, false, false, {2, 0}},
       {"news.a", "news.b", "NEWS.E"}},
      {"an answered count of 0 carries nothing", {"", false, false, false, {0, 1}}, {"news.a"}},
      {"more than any carries", {"", false, false, false, {6, 0}}, {}},
      {"groups and a box", {"", false, false, true, {2, 0}}, {"news.a", "NEWS.E"}},
      {"counts beyond the newsgroups ask nothing",
       {"", false, false, false, {0, 0, 99}},
       {"news.a", "news.b", "news.c", "news.d", "NEWS.E"}},
  };
  const std::vector<ServerDetailsRow> rows = Rows();
  const std::vector<DetailsColumn> columns = DetailsColumns(kGroups);
  for (const Case& c : cases)
    EXPECT_EQ(Entries(rows, ShownRows(rows, columns, c.filter, {})), c.shown) << c.what;
}

// Rows with equal cells keep the order of the reports in both directions, and empty cells stay
// last even when descending, so a descending order is not simply the ascending one reversed.
TEST(ServerDetails, SortsNumbersAsNumbersTextsInAnyCaseAndEmptyCellsLast) {
  using K = DetailsColumnKind;
  struct Case {
    const char* what;
    // An index past the last column, such as 999, sorts by nothing, and `descending` then has no
    // effect.
    size_t column;
    bool descending;
    std::vector<std::string> order;
  };
  // Connect times are 10, 40 and 5 for a, b and c and unknown for d and E: ascending gives c, a, b
  // and descending b, a, c, each followed by d, E. In the descending comp.lang.c case the 0 of
  // news.b still comes before the rows without a count.
  const Case cases[] = {
      {"server", ColumnOf(K::kServer), false, {"news.a", "news.b", "news.c", "news.d", "NEWS.E"}},
      {"server down",
       ColumnOf(K::kServer),
       true,
       {"NEWS.E", "news.d", "news.c", "news.b", "news.a"}},
      {"connect ms, the unknown last",
       ColumnOf(K::kConnectMs),
       false,
       {"news.c", "news.a", "news.b", "news.d", "NEWS.E"}},
      {"connect ms down, the unknown still last",
       ColumnOf(K::kConnectMs),
       true,
       {"news.b", "news.a", "news.c", "news.d", "NEWS.E"}},
      {"speed: 9.5 before 10",
       ColumnOf(K::kSpeed),
       false,
       {"NEWS.E", "news.a", "news.b", "news.c", "news.d"}},
      {"alt.test count",
       ColumnOf(K::kGroupCount, 0),
       false,
       {"NEWS.E", "news.b", "news.a", "news.c", "news.d"}},
      {"comp.lang.c count down",
       ColumnOf(K::kGroupCount, 1),
       true,
       {"news.a", "news.b", "news.c", "news.d", "NEWS.E"}},
      {"posting: texts, the unknown last",
       ColumnOf(K::kPosting),
       false,
       {"news.b", "news.a", "NEWS.E", "news.c", "news.d"}},
      {"no column is the order of the reports",
       999,
       true,
       {"news.a", "news.b", "news.c", "news.d", "NEWS.E"}},
  };
  const std::vector<ServerDetailsRow> rows = Rows();
  const std::vector<DetailsColumn> columns = DetailsColumns(kGroups);
  for (const Case& c : cases) {
    EXPECT_EQ(Entries(rows, ShownRows(rows, columns, {}, {c.column, c.descending})), c.order)
        << c.what;
  }
}

// Sets just the fields that the sorts by time and share read; the others keep their defaults.
DetailsHistory History(int64_t first_seen, std::optional<int64_t> last_answered, int32_t scans,
                       int32_t answered) {
  DetailsHistory history;
  history.first_seen = first_seen;
  history.last_answered = last_answered;
  history.scans = scans;
  history.answered = answered;
  return history;
}

// Rows that come one by one during a scan go where a sort of them all puts them.
TEST(ServerDetails, EachRowReportedGoesWhereTheSortPutsIt) {
  const std::vector<ServerDetailsRow> rows = Rows();
  const std::vector<DetailsColumn> columns = DetailsColumns(kGroups);
  // Runs one step past the last column on purpose: that extra round stands for no sort column at
  // all.
  for (size_t column = 0; column <= columns.size(); ++column) {
    for (const bool descending : {false, true}) {
      const DetailsSort sort{column == columns.size() ? std::nullopt : std::optional(column),
                             descending};
      std::vector<size_t> shown;
      // Row k is not yet in `shown` when its place is asked for. By ascending connect time the
      // list grows as 0; 0 1; 2 0 1; 2 0 1 3; 2 0 1 3 4. A row equal to earlier ones must go after
      // them, or the result would differ from the full sort.
      for (size_t k = 0; k < rows.size(); ++k)
        shown.insert(shown.begin() +
                         static_cast<std::ptrdiff_t>(InsertionPoint(rows, columns, sort, shown, k)),
                     k);
      EXPECT_EQ(shown, ShownRows(rows, columns, {}, sort))
          << (column < columns.size() ? columns[column].title : "none") << " " << descending;
    }
  }
}

// Rows 2 and 3 have no history, so their cells are empty and go last. NEWS.E has a history but
// never answered, so by last answer it joins them, in the order of the reports.
TEST(ServerDetails, SortsTheHistorysColumnsByTimeAndShare) {
  std::vector<ServerDetailsRow> rows = Rows();
  rows[0].history = History(300, 400, 4, 2);
  rows[1].history = History(100, 150, 3, 3);
  rows[4].history = History(200, std::nullopt, 10, 0);
  const std::vector<DetailsColumn> columns = DetailsColumns(kGroups);
  using K = DetailsColumnKind;
  auto order = [&](K kind, bool descending) {
    return Entries(rows, ShownRows(rows, columns, {}, {ColumnOf(kind), descending}));
  };
  EXPECT_EQ(order(K::kFirstSeen, false),
            (std::vector<std::string>{"news.b", "NEWS.E", "news.a", "news.c", "news.d"}));
  EXPECT_EQ(order(K::kLastAnswered, true),
            (std::vector<std::string>{"news.a", "news.b", "news.c", "news.d", "NEWS.E"}));
  // Sorted by the share of scans answered: 3 of 3, then 2 of 4, then 0 of 10. A share of 0 is
  // still a value and precedes the rows without history.
  EXPECT_EQ(order(K::kAnswered, true),
            (std::vector<std::string>{"news.b", "news.a", "NEWS.E", "news.c", "news.d"}));
}

// Fills in the details Row leaves out, then checks single cells. `a` and `offered` refer into
// `rows`, so no row may be added while they are in use.
TEST(ServerDetails, CellsSayWhatTheProbeAndTheHistoryFound) {
  std::vector<ServerDetailsRow> rows = Rows();
  ServerDetailsRow& a = rows[0];
  // 30 and a half days back: the cell must show 30, whole days only, where rounding would give 31.
  a.result.facts.groups[0].oldest_date = kReported - 30 * kDay - kDay / 2;
  a.result.facts.greeting_ms = 7;
  ServerCapabilities& offered = a.result.facts.capabilities;
  offered.listed = true;
  offered.versions = {"2"};
  offered.implementation = "INN 2.7.1";
  // The order of the capabilities cell is fixed by the code that writes it, not by the order in
  // which they are set here.
  offered.reader = offered.post = offered.authinfo_user = offered.hdr = true;
  offered.authinfo_sasl = true;
  offered.sasl_mechanisms = {"PLAIN"};
  offered.compress = {"DEFLATE"};
  offered.list_keywords = {"ACTIVE", "COUNTS"};
  a.result.row.tls = TlsVerdict{false, "news.a", {"self-signed"}, "TLSv1.3"};
  // Times are seconds since 1970 in UTC: 1798761600 is 2027-01-01 00:00 and 1798848000 one day
  // later, and the expected cells show them in UTC.
  a.history =
      DetailsHistory{1798761600,      1798848000,          5, 4, true, true, true, false, true,
                     {"comp.lang.c"}, {{"alt.test", 12.3}}};
  a.banned = true;
  rows[1].result.facts.login = LoginAttempt::kWithheld;
  // An article dated after the report gives an age of 0 days, not a negative one.
  rows[4].result.facts.groups[0].oldest_date = kReported + kDay;  // a clock ahead

  using K = DetailsColumnKind;
  struct Case {
    size_t row;
    size_t column;
    std::string text;
    bool warning;
  };
  // Empty and negative answers are kept apart: an answered server without a TLS verdict reads
  // "plain" but a failed one has an empty cell, and posting is "no" for news.b but empty for
  // news.c. The outcome of news.b reads "login required" although its probe answered, because the
  // access it found is the more telling fact.
  const Case cases[] = {
      {0, ColumnOf(K::kOutcome), "answered", false},
      {1, ColumnOf(K::kOutcome), "login required", false},
      {2, ColumnOf(K::kOutcome), "refused: go away", false},
      {3, ColumnOf(K::kOutcome), "failed", false},
      {0, ColumnOf(K::kTls), "TLSv1.3, certificate not verified for news.a: self-signed", true},
      {1, ColumnOf(K::kTls), "plain", false},
      {3, ColumnOf(K::kTls), "", false},
      {0, ColumnOf(K::kPosting), "yes", false},
      {1, ColumnOf(K::kPosting), "no", false},
      {2, ColumnOf(K::kPosting), "", false},
      {0, ColumnOf(K::kLogin), "none needed", false},
      {1, ColumnOf(K::kLogin), "required, password withheld", false},
      {3, ColumnOf(K::kLogin), "", false},
      {0, ColumnOf(K::kCapabilities),
       "VERSION 2, INN 2.7.1, READER, POST, AUTHINFO USER, SASL PLAIN, COMPRESS DEFLATE, HDR, "
       "LIST ACTIVE COUNTS",
       false},
      {1, ColumnOf(K::kCapabilities), "", false},
      {0, ColumnOf(K::kGreetingMs), "7", false},
      {0, ColumnOf(K::kGroupCount, 1), "2", false},
      {1, ColumnOf(K::kGroupCount, 1), "0", false},
      {4, ColumnOf(K::kGroupCount, 1), "", false},
      {0, ColumnOf(K::kGroupOldestDays, 0), "30", false},
      {4, ColumnOf(K::kGroupOldestDays, 0), "0", false},
      {1, ColumnOf(K::kGroupOldestDays, 0), "", false},
      {0, ColumnOf(K::kFirstSeen), "2027-01-01 00:00", false},
      {0, ColumnOf(K::kLastAnswered), "2027-01-02 00:00", false},
      {0, ColumnOf(K::kAnswered), "4 of 5", false},
      {0, ColumnOf(K::kChanges),
       "certificate changed, banner, login, comp.lang.c gone, alt.test +12.3/day", true},
      {1, ColumnOf(K::kChanges), "", false},
      {0, ColumnOf(K::kBanned), "banned", false},
      {1, ColumnOf(K::kBanned), "", false},
  };
  const std::vector<DetailsColumn> columns = DetailsColumns(kGroups);
  for (const Case& c : cases) {
    const DetailsCell cell = CellOf(rows[c.row], columns[c.column]);
    EXPECT_EQ(cell.text, c.text) << rows[c.row].entry << " " << columns[c.column].title;
    EXPECT_EQ(cell.warning, c.warning) << rows[c.row].entry << " " << columns[c.column].title;
  }
}

// With no groups in the facts, the count is read from the text cells of the result row, where
// newsgroup k stands at kFirstGroupCell + k. "12" gives 12, and text that is no number gives no
// count. {12, 0} holds because a least count of 0 never looks at the unreadable cell; {0, 1} fails
// on it.
TEST(ServerDetails, ARowWithoutFactsCountsByItsRowsEstimate) {
  Server server;
  server.entry = "news.f";
  ServerDetailsRow row = Row(server);
  row.result.row[kFirstGroupCell] = "12";
  row.result.row[kFirstGroupCell + 1] = "not a number";
  EXPECT_EQ(GroupCount(row, 0), 12);
  EXPECT_EQ(GroupCount(row, 1), std::nullopt);
  EXPECT_TRUE(CarriesGroups(row, {12, 0}));
  EXPECT_FALSE(CarriesGroups(row, {0, 1}));
}

// Who is told what: a new scan, each row, the end.
TEST(ServerDetails, TellsItsObserverOfEachChange) {
  // Writes each call down as text, so that one comparison checks both the calls and their order.
  struct Recorder : ServerDetailsObserver {
    void DetailsCleared() override { told.push_back("cleared"); }
    void DetailsRowAdded(size_t index) override { told.push_back("row " + std::to_string(index)); }
    void DetailsScanOver() override { told.push_back("over"); }
    std::vector<std::string> told;
  } recorder;
  ServerDetails details;
  details.SetObserver(&recorder);
  details.Clear(kGroups);
  details.Add("news.a", {}, kReported);
  details.Add("news.b", {}, kReported);
  details.ScanOver();
  // A second Clear drops the rows of the scan before and takes the new newsgroups, and the
  // observer hears of it just as at the first.
  details.Clear({"alt.other"});
  EXPECT_EQ(recorder.told,
            (std::vector<std::string>{"cleared", "row 0", "row 1", "over", "cleared"}));
  EXPECT_TRUE(details.rows().empty());
  EXPECT_EQ(details.groups(), std::vector<std::string>{"alt.other"});
  details.SetObserver(nullptr);
}

// Rows a scan reports in one go are told of together at the end of the outermost hold.
TEST(ServerDetails, RowsAddedWhileTellingIsHeldAreToldTogether) {
  // Also overrides the call for several rows, noting a batch as first index + number of rows, so
  // that it can be told from single calls.
  struct Recorder : ServerDetailsObserver {
    void DetailsCleared() override { told.push_back("cleared"); }
    void DetailsRowAdded(size_t index) override { told.push_back("row " + std::to_string(index)); }
    void DetailsRowsAdded(size_t first, size_t count) override {
      told.push_back("rows " + std::to_string(first) + "+" + std::to_string(count));
    }
    void DetailsScanOver() override { told.push_back("over"); }
    std::vector<std::string> told;
  } recorder;
  ServerDetails details;
  details.SetObserver(&recorder);
  details.Clear(kGroups);
  details.Add("news.a", {}, kReported);
  {
    const ServerDetails::TellingHeld outer(details);
    details.Add("news.b", {}, kReported);
    {
      // The end of this inner hold must tell nothing, since the outer one still lasts; news.d,
      // added after it, therefore joins the same batch.
      const ServerDetails::TellingHeld inner(details);
      details.Add("news.c", {}, kReported);
    }
    EXPECT_EQ(details.rows().size(), 3u);  // kept at once
    details.Add("news.d", {}, kReported);
  }
  { const ServerDetails::TellingHeld nothing_added(details); }
  // The empty hold just before leaves no trace in the record, and once no hold is left a row is
  // told of at once again.
  details.Add("news.e", {}, kReported);
  // "rows 1+3" covers news.b, news.c and news.d, at indexes 1 to 3.
  EXPECT_EQ(recorder.told, (std::vector<std::string>{"cleared", "row 0", "rows 1+3", "row 4"}));
  details.SetObserver(nullptr);
}

// An observer that takes rows one by one is told of a batch's rows one by one, in order.
TEST(ServerDetails, ABatchReachesAnObserverOfSingleRowsRowByRow) {
  // Leaves DetailsRowsAdded as the base class has it, which passes each row of a batch on to
  // DetailsRowAdded.
  struct Recorder : ServerDetailsObserver {
    void DetailsCleared() override {}
    void DetailsRowAdded(size_t index) override { rows.push_back(index); }
    void DetailsScanOver() override {}
    std::vector<size_t> rows;
  } recorder;
  ServerDetails details;
  details.SetObserver(&recorder);
  {
    const ServerDetails::TellingHeld held(details);
    details.Add("news.a", {}, kReported);
    details.Add("news.b", {}, kReported);
  }
  // Checked after the block, because the rows are told of only when `held` is destroyed.
  EXPECT_EQ(recorder.rows, (std::vector<size_t>{0, 1}));
  details.SetObserver(nullptr);
}

}  // namespace
}  // namespace orvandel
