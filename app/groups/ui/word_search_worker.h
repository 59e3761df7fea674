// The word-search worker. It empties nothing and reads no widget: the search that starts it has
// already emptied the match list and taken the search text. It streams the master list, appends
// the matching lines to the match list as it finds them, and closes the list with "Finished
// searching." unless it was stopped.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/sinks.h"
#include "app/base/worker.h"
#include "app/groups/ui/word_search.h"
#include "app/groups/word_search.h"

namespace orvandel {

class WordSearchWorker : public Worker, private SearchListener {
 public:
  // Starts searching `master_list` at once for the words of `text`, as run `run` of `search`,
  // on a thread made through `threads`. Throws std::system_error when the system refuses it.
  // REQUIRES: `search` and `matches` outlive the worker.
  WordSearchWorker(WordSearch& search, WordSearch::Run run, LineSink& matches,
                   std::string master_list, std::string text, ThreadStarter& threads);
  ~WordSearchWorker() override = default;
  WordSearchWorker(const WordSearchWorker&) = delete;
  WordSearchWorker& operator=(const WordSearchWorker&) = delete;

  void RequestQuit() override { quit_.store(true); }
  bool Finished() const override { return thread_.finished(); }

 private:
  void Run();
  // Shows the pending matches, then `closing` when given, if this is still the newest search.
  void Deliver(const char* closing = nullptr);

  bool StopRequested() override;
  void Opened() override { search_.MasterListFound(); }
  void Matched(std::string_view line) override;
  void ChunkDone() override { Deliver(); }

  WordSearch& search_;                // whose run this is
  const WordSearch::Run run_;         // this search's run
  LineSink& matches_;                 // the match list
  const std::string master_list_;     // path of groups.txt
  const std::string text_;            // the search field's text when "Search" was pressed
  std::atomic<bool> quit_{false};     // the window is going away
  std::vector<std::string> pending_;  // matches found and not yet shown
  bool shown_any_ = false;            // a match has been handed to the list
  WorkerThread thread_;               // last: joins first
};

}  // namespace orvandel
