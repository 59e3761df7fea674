// The last scan's servers as the Server Details table shows them: per server what its probe found
// (outcome, TLS and certificate, posting, login, capabilities, latency, speed, and per wanted
// newsgroup its count and the age of its oldest article) and what the scan history says of it.
// The columns, their cells, the filter, the sort and the "groups to find" match are pure
// functions here, so the window only shows what they give. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/scan/probe.h"

namespace orvandel {

// What the scan history says of one server.
struct DetailsHistory {
  int64_t first_seen = 0;                // its first scan, Unix seconds
  std::optional<int64_t> last_answered;  // its last answered scan, Unix seconds
  int32_t scans = 0;                     // its last scans looked at
  int32_t answered = 0;                  // of those, the ones it answered
  bool changes_known = false;            // it answered twice: the flags below say something
  bool certificate_changed = false;      // a warning: the certificate differs from last time
  bool banner_changed = false;
  bool posting_changed = false;
  bool login_changed = false;
  std::vector<std::string> groups_gone;                // wanted newsgroups it carries no more
  std::vector<std::pair<std::string, double>> growth;  // newsgroup, new articles per day

  bool operator==(const DetailsHistory&) const = default;
};

// One server of the scan.
struct ServerDetailsRow {
  std::string entry;                      // the server list's line, as written
  ProbeResult result;                     // what its probe found
  int64_t reported_at = 0;                // Unix seconds of its report: ages count up to it
  std::optional<DetailsHistory> history;  // nothing: the history knows nothing of it (yet)
  bool banned = false;                    // on the banned list
};

// What a column shows.
enum class DetailsColumnKind {
  kServer,
  kBanner,
  kOutcome,
  kTls,
  kPosting,
  kLogin,
  kCapabilities,
  kConnectMs,
  kGreetingMs,
  kSpeed,
  kGroupCount,       // of wanted newsgroup `group`
  kGroupOldestDays,  // of wanted newsgroup `group`
  kFirstSeen,
  kLastAnswered,
  kAnswered,
  kChanges,
  kBanned,
};

struct DetailsColumn {
  DetailsColumnKind kind = DetailsColumnKind::kServer;
  size_t group = 0;   // the wanted newsgroup's index, for the two kinds of a newsgroup
  std::string title;  // the header's text
};

// The table's columns for a scan of `groups`, in the order shown.
std::vector<DetailsColumn> DetailsColumns(const std::vector<std::string>& groups);

struct DetailsCell {
  std::string text;              // as shown; empty: nothing known
  std::optional<double> number;  // what a column of numbers sorts by; nothing: no number
  bool warning = false;          // the user is to be warned (a certificate that changed)
};

DetailsCell CellOf(const ServerDetailsRow& row, const DetailsColumn& column);

// The estimated article count of wanted newsgroup `group`, where the server answered GROUP.
std::optional<int64_t> GroupCount(const ServerDetailsRow& row, size_t group);

// What the window shows of the rows.
struct DetailsFilter {
  std::string text;            // a cell must hold it, in any letter case; empty: any row
  bool answered_only = false;  // the server answered the conversation
  bool posting = false;        // the server lets the user post
  bool no_login = false;       // the server is read without a login
  // "Groups to find": per wanted newsgroup the least article count a server must carry; 0 (or
  // a newsgroup beyond the list) asks nothing of it.
  std::vector<int64_t> minimum_counts;
};

// Whether `row` carries every newsgroup of `minimum_counts` with at least that many articles.
bool CarriesGroups(const ServerDetailsRow& row, const std::vector<int64_t>& minimum_counts);

// Whether `row` is shown under `filter`; `columns` are the cells the text is looked for in.
bool PassesFilter(const ServerDetailsRow& row, const DetailsFilter& filter,
                  const std::vector<DetailsColumn>& columns);

struct DetailsSort {
  std::optional<size_t> column;  // the column sorted by; nothing: the order of the reports
  bool descending = false;
};

// The rows shown, as indexes into `rows`, in the order shown: numbers sort as numbers, texts in
// any letter case, and empty cells come last in either direction; equal cells keep the order of
// the reports.
std::vector<size_t> ShownRows(const std::vector<ServerDetailsRow>& rows,
                              const std::vector<DetailsColumn>& columns,
                              const DetailsFilter& filter, const DetailsSort& sort);

// Where row `index`, the last one reported, comes among `shown` (rows shown in the order
// ShownRows gives under `sort`): the place ShownRows would give it, found without sorting anew.
// REQUIRES: `index` is above every row of `shown`.
size_t InsertionPoint(const std::vector<ServerDetailsRow>& rows,
                      const std::vector<DetailsColumn>& columns, const DetailsSort& sort,
                      const std::vector<size_t>& shown, size_t index);

// Told of each change of a ServerDetails, on the thread that makes it.
class ServerDetailsObserver {
 public:
  virtual ~ServerDetailsObserver() = default;
  virtual void DetailsCleared() = 0;               // a new scan: no rows, new wanted newsgroups
  virtual void DetailsRowAdded(size_t index) = 0;  // row `index` came, at the end
  // Rows `first` to `first + count - 1` came together, at the end, in that order.
  virtual void DetailsRowsAdded(size_t first, size_t count) {
    for (size_t k = first; k < first + count; ++k)
      DetailsRowAdded(k);
  }
  virtual void DetailsScanOver() = 0;  // the scan is over and recorded
};

// The servers of the last scan, in the order they were reported. One thread (the GUI thread).
class ServerDetails {
 public:
  ServerDetails() = default;
  ServerDetails(const ServerDetails&) = delete;
  ServerDetails& operator=(const ServerDetails&) = delete;

  // A new scan of `groups`: every row goes.
  void Clear(std::vector<std::string> groups);
  // Keeps what the probe of the server list's line `entry` found, reported at `reported_at`.
  void Add(std::string entry, ProbeResult result, int64_t reported_at);

  // For its scope, rows added are told of together when it ends (a scan reporting many servers
  // in one go). Holds nest; the outermost tells.
  class TellingHeld {
   public:
    explicit TellingHeld(ServerDetails& details);
    ~TellingHeld();
    TellingHeld(const TellingHeld&) = delete;
    TellingHeld& operator=(const TellingHeld&) = delete;

   private:
    ServerDetails& details_;  // whose telling is held
  };
  // The scan is over and its history written.
  void ScanOver();
  // What the history says of row `index`. REQUIRES: `index` < rows().size().
  void SetHistory(size_t index, std::optional<DetailsHistory> history, bool banned);
  void SetBanned(size_t index, bool banned);

  const std::vector<ServerDetailsRow>& rows() const { return rows_; }
  const std::vector<std::string>& groups() const { return groups_; }

  // Who is told of changes; nullptr: nobody. REQUIRES: it outlives this or is unset first.
  void SetObserver(ServerDetailsObserver* observer) { observer_ = observer; }

 private:
  std::vector<std::string> groups_;            // the scan's wanted newsgroups, in order
  std::vector<ServerDetailsRow> rows_;         // one per reported server
  ServerDetailsObserver* observer_ = nullptr;  // told of changes; not owned
  int holds_ = 0;                              // TellingHeld scopes open
  size_t untold_ = 0;                          // the first row added that is not told yet
};

}  // namespace orvandel
