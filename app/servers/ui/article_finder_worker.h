// The worker of one run of the finder of servers in articles: one connection to the root
// server, over which it reads the Path headers of each group's newest articles
// (ReadArticlePaths), listing each new name as it is found and the progress as it goes.
//
// Its names and status texts go through its finder, under the finder's lock and only while its
// run goes on (ArticleFinder), so a worker of an earlier run takes no part in a newer one.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "app/base/worker.h"
#include "app/servers/article_paths.h"
#include "app/servers/path_servers.h"
#include "app/servers/ui/article_finder.h"
#include "app/transport/line_connection.h"

namespace orvandel {

class ArticleFinderWorker : public Worker {
 public:
  // Starts at once as the worker of run `run` of `finder`, reading `search`, on a thread made
  // through `threads`. Throws std::system_error when the system refuses it.
  // REQUIRES: `finder` outlives the worker.
  ArticleFinderWorker(ArticleFinder& finder, ArticleFinder::Run run, ArticleSearch search,
                      ThreadStarter& threads);
  // Ends the conversation at once and joins the thread.
  ~ArticleFinderWorker() override;
  ArticleFinderWorker(const ArticleFinderWorker&) = delete;
  ArticleFinderWorker& operator=(const ArticleFinderWorker&) = delete;

  // Any thread: ends the worker promptly, also while it waits for the server (the connection is
  // aborted).
  void RequestQuit() override;
  bool Finished() const override { return thread_.finished(); }

 private:
  void Run();
  // Whether the conversation is to end: asked to quit, or the run is no longer current.
  bool Stopping() const;
  // Lists the names found since the last call and shows the progress, when there are new names,
  // the group is through or the status is older than kStatusEvery.
  void Progress(const ArticlePathsProgress& progress);
  // Lists what is left and ends the run with the reading's end.
  void End(const ArticlePathsResult& result);

  // A status line is not renewed more often than this, but for new names and a group's end.
  static constexpr std::chrono::milliseconds kStatusEvery{50};

  ArticleFinder& finder_;               // the state of this worker's run
  const ArticleFinder::Run run_;        // this worker's run
  const ArticleSearch search_;          // what it reads
  PathServerCollector collector_;       // the names found; worker thread only
  int64_t read_in_earlier_groups_ = 0;  // articles read in the groups before group_
  int64_t read_in_group_ = 0;           // articles read in group_ so far
  size_t group_ = 0;                    // the group being read
  size_t listed_ = 0;                   // names of collector_ handed to the finder
  std::chrono::steady_clock::time_point last_status_{};  // when progress was last shown
  std::atomic<bool> quit_{false};                        // asked to end
  LineConnection connection_;                            // the conversation; Abort() any thread
  WorkerThread thread_;                                  // last: joins first
};

}  // namespace orvandel
