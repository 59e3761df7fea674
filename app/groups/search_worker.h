// `Search`: the word-search worker. It empties nothing and reads no widget: the handler that
// starts it has already emptied the match list box and taken the search text. The worker streams
// groups.txt, shows the matching lines in the match list box as it finds them, and closes the
// list with "Finished searching." unless it was stopped.
//
// Each worker belongs to one search generation of the window (searchRun). Everything it shows goes
// through the window's searchLock together with a check of that generation, so once a newer
// search has started (and emptied the list), an older worker never adds another line.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/groups/word_search.h"
#include "app/shell/worker.h"

namespace orvandel {

class Quorvane;

class Search : public Worker, private SearchListener {
 public:
  // Starts searching at once for the words of `text`, as search generation `run`. Throws
  // std::system_error when the system refuses it a thread.
  // REQUIRES: `parent` outlives the worker (the window joins its workers before it goes).
  Search(Quorvane& parent, uint64_t run, std::string text);
  ~Search() override = default;
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  void RequestQuit() override { quit_.store(true); }
  bool Finished() const override { return thread_.finished(); }

 private:
  void Run();
  // Shows the pending matches, then `closing` when given, if this is still the newest search.
  void Deliver(const char* closing = nullptr);

  bool StopRequested() override;
  void Matched(std::string_view line) override;
  void ChunkDone() override { Deliver(); }

  Quorvane& parent_;                  // the window whose match list box this search fills
  const uint64_t run_;                // this search's generation
  const std::string text_;            // the search field's text when "Search" was pressed
  std::atomic<bool> quit_{false};     // the window is going away
  std::vector<std::string> pending_;  // matches found and not yet shown
  bool shown_any_ = false;            // a match has been handed to the list box
  WorkerThread thread_;               // last: joins first
};

}  // namespace orvandel
