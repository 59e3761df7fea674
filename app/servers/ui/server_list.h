// The server list: its entries (host texts, each with a key that identifies it while "Del"
// moves it up), the duplicate index over them, and the server list box, kept in step.
//
// Each public change is one step with respect to every other change (it holds mutex_ for its
// whole work), so a finder's append, a manual add, "Open", "Clear list", "Del", pruning and the
// scan's "Start" never interleave. These are the only changes of the entries, the index and the
// server list box; anything that writes the list box directly breaks the duplicate test. Any
// thread may call the public methods.
//
// Lock order (stated with the scan's locks, in app/scan/ui/scan_state.h): mutex_, then the scan
// state's lock; the lines' own lock is innermost. The observer is called with mutex_ held and
// takes only locks ordered after it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/mutex.h"
#include "app/base/sinks.h"
#include "app/base/thread_annotations.h"
#include "app/servers/server_index.h"
#include "app/widgets/list_box.h"

namespace orvandel {

// Told of changes that move or drop entries, so that what a running scan keeps per position
// stays aligned with the list. Called with the list's mutex held (see ServerList); an
// implementation takes only locks ordered after it and never calls back into the list. It
// registers itself once both exist (ServerList::SetObserver), so neither is made before the
// other is built.
class ServerListObserver {
 public:
  virtual ~ServerListObserver() = default;
  // Entry `position` (below the count) is about to leave; the later ones then move up one place.
  virtual void EntryLeaving(size_t position) = 0;
  // Every entry is about to leave: the list is replaced.
  virtual void AllEntriesLeaving() = 0;
  // A removal or a replacement has left `count` entries (a scan may have none left to test).
  virtual void ListChanged(int32_t count) = 0;
};

class ServerList {
 public:
  // An entry as a probe claims it.
  struct Entry {
    std::string host;  // the text as listed
    uint64_t key = 0;  // the entry's identity: no other entry has had it, it follows "Del"
  };

  // What a change shows in a status label, made from the count the change leaves.
  using CountText = std::string (*)(int32_t count);

  // A list without an observer until one registers, kept in step with `lines` (the server list
  // box's lines). REQUIRES: `lines` outlives the list.
  explicit ServerList(ListLines& lines);
  // The same over the lines `list_box` shows. REQUIRES: `list_box` outlives the list.
  explicit ServerList(ListBox& list_box) : ServerList(list_box.lines()) {}
  ServerList(const ServerList&) = delete;
  ServerList& operator=(const ServerList&) = delete;

  // From now on `observer` is told of every change (nullptr: nobody is). REQUIRES: `observer`
  // stays until it is replaced or unset here.
  void SetObserver(ServerListObserver* observer) EXCLUDES(mutex_);

  // The lock of the ...Locked methods, for callers that make several of them one step.
  Mutex& mutex() RETURN_CAPABILITY(mutex_) { return mutex_; }

  // The number of entries, as it was a moment ago (exact while mutex_ is held).
  int32_t Count() const { return count_.load(); }
  // A copy of the entries' hosts, taken in one step.
  std::vector<std::string> Entries() EXCLUDES(mutex_);

  // Appends `hosts` in order without a duplicate test (a file may hold a host twice).
  void AppendAll(std::vector<std::string> hosts) EXCLUDES(mutex_);
  // The same, and in the same step `status` shows `text(count)`.
  void AppendAllAndShow(std::vector<std::string> hosts, StatusSink& status, CountText text)
      EXCLUDES(mutex_);
  // The duplicate test and the append as one step: appends `host` unless an entry holds the
  // same text (case-sensitive, byte for byte). Returns whether it appended. Costs one hash
  // lookup, whatever the length of the list.
  bool AppendIfNew(std::string_view host) EXCLUDES(mutex_);
  bool AppendIfNewLocked(std::string_view host) REQUIRES(mutex_);

  // Replaces every entry and the list box's lines with `hosts` (empty: empties both). Results
  // of earlier scans are the observer's; it is told every entry leaves, then the new count.
  void Replace(std::vector<std::string> hosts) EXCLUDES(mutex_);
  void ReplaceLocked(std::vector<std::string> hosts) REQUIRES(mutex_);
  // The same, and in the same step `status` shows `text(count)`.
  void ReplaceAndShow(std::vector<std::string> hosts, StatusSink& status, CountText text)
      EXCLUDES(mutex_);

  // "Del": removes line `index` of the list box and, when it is an entry, that entry; the later
  // entries move up one place (the observer is told first, then of the new count). Returns
  // whether a line was removed (false for an index out of range).
  bool RemoveAt(int index) EXCLUDES(mutex_);

  // `status` shows `text(count)`, as one step with every change.
  void ShowCount(StatusSink& status, CountText text) EXCLUDES(mutex_);

  // ---- what a file holds ----
  // The start-up load and "Open": replaces every entry with `hosts`, read from a file, which so
  // holds the whole list (nothing is unsaved); `status`, when given, shows `text(count)`; all in
  // one step.
  void ReplaceFromFile(std::vector<std::string> hosts, StatusSink* status, CountText text)
      EXCLUDES(mutex_);
  // A save wrote `hosts`, the entries as they were taken for it.
  void MarkSaved(std::vector<std::string> hosts) EXCLUDES(mutex_);
  // Whether the entries differ from what the last load, "Open" or save left in a file: an entry
  // added, harvested, deleted, pruned or cleared since, and not put back as it was.
  bool HasUnsavedChanges() EXCLUDES(mutex_);

  // ---- banned servers: kept out by whoever appends ----
  // The history file whose banned list keeps servers out of the list, and where the user is told
  // of one kept out. Set once by the page that owns the list, before any other thread uses it.
  // REQUIRES: `notices` outlives the list.
  void KeepOutBanned(std::string history_file, LineSink& notices);
  // The history file of KeepOutBanned; empty before. Any thread.
  const std::string& history_file() const { return history_file_; }
  // Tells the user that `entries` were not added since they are banned; nothing when empty.
  // Any thread.
  void TellBannedKeptOut(const std::vector<std::string>& entries) const;

  // ---- for the scan, which holds mutex_ across its claim or its start ----
  // "Start": the list box's lines become the entries, each a new one (the observer is told every
  // entry leaves), leaving the list box as it is: its selection and scroll position stay.
  void TakeListBoxLinesLocked() REQUIRES(mutex_);
  // Entry `position`, or nothing past the last one.
  std::optional<Entry> EntryAtLocked(size_t position) const REQUIRES(mutex_);
  // Where the entry with `key` stands now, looking at `last_seen` and before it (entries only
  // move up); nothing when it has been taken out.
  std::optional<size_t> PositionOfLocked(uint64_t key, size_t last_seen) const REQUIRES(mutex_);
  std::vector<std::string> EntriesLocked() const REQUIRES(mutex_);

 private:
  // Appends one entry and its list box line.
  void AppendLocked(std::string host) REQUIRES(mutex_);
  // Makes the entries `hosts`, each a new one, leaving the list box alone.
  void StoreEntriesLocked(const std::vector<std::string>& hosts) REQUIRES(mutex_);
  uint64_t NewKeyLocked() REQUIRES(mutex_) { return ++last_key_; }

  std::string history_file_;     // holds the banned list; set once, then only read
  LineSink* notices_ = nullptr;  // tells the user of a banned server kept out
  ListLines& lines_;             // the server list box's lines, changed only here
  Mutex mutex_;                  // makes each change of the list one step
  // The running scan's bookkeeping; a do-nothing observer while none is registered.
  ServerListObserver* observer_ GUARDED_BY(mutex_);
  std::vector<Entry> entries_ GUARDED_BY(mutex_);  // the list's entries, in order
  ServerIndex index_ GUARDED_BY(mutex_);           // occurrences of each host among entries_
  uint64_t last_key_ GUARDED_BY(mutex_) = 0;       // the key given to the newest entry
  // The hosts the last load, "Open" or save left in a file, in order.
  std::vector<std::string> saved_ GUARDED_BY(mutex_);
  // entries_.size(), for reading without the lock; written under mutex_.
  std::atomic<int32_t> count_{0};
};

}  // namespace orvandel
