#include "app/servers/ui/article_finder_worker.h"

#include <utility>

namespace orvandel {

ArticleFinderWorker::ArticleFinderWorker(ArticleFinder& finder, ArticleFinder::Run run,
                                         ArticleSearch search, ThreadStarter& threads)
    : finder_(finder), run_(run), search_(std::move(search)) {
  thread_.Start(threads, [this] { Run(); });
}

ArticleFinderWorker::~ArticleFinderWorker() {
  RequestQuit();
  thread_.Join();
}

void ArticleFinderWorker::RequestQuit() {
  quit_.store(true);
  connection_.Abort();
}

bool ArticleFinderWorker::Stopping() const {
  return quit_.load() || !finder_.LooksCurrent(run_);
}

void ArticleFinderWorker::Run() {
  // Read before any name is listed, so "Add to list" never sees a name without it.
  if (!search_.history_file.empty()) {
    BannedServers banned = ReadBannedServers(search_.history_file);
    MutexLock lock(finder_.mutex());
    finder_.KeepBannedLocked(run_, std::move(banned));
  }
  ArticlePathsRequest request;
  request.host = search_.root.host;
  request.port = search_.root.port;
  request.tls = search_.root.tls;
  request.groups = search_.groups;
  request.articles = search_.articles;
  request.read_timeout_ms = search_.read_timeout_ms;
  const ArticlePathsResult result = ReadArticlePaths(
      connection_, request, collector_, [this] { return Stopping(); },
      [this](const ArticlePathsProgress& progress) { Progress(progress); });
  End(result);
}

void ArticleFinderWorker::Progress(const ArticlePathsProgress& progress) {
  if (progress.group >= search_.groups.size())
    return;
  if (progress.group != group_) {
    // The group before is through: its articles count among those read.
    read_in_earlier_groups_ += read_in_group_;
    group_ = progress.group;
  }
  read_in_group_ = progress.read;
  const auto now = std::chrono::steady_clock::now();
  const bool new_names = collector_.servers().size() > listed_;
  if (!new_names && progress.read < progress.wanted && now - last_status_ < kStatusEvery)
    return;
  last_status_ = now;
  listed_ = collector_.servers().size();
  MutexLock lock(finder_.mutex());
  finder_.FoundLocked(run_, collector_.servers(), collector_.common_head(),
                      read_in_earlier_groups_ + progress.read,
                      ArticlePathsStatusText(search_.groups[progress.group], progress));
}

void ArticleFinderWorker::End(const ArticlePathsResult& result) {
  const std::string end_text = ArticlePathsEndText(result, collector_.servers().size());
  MutexLock lock(finder_.mutex());
  finder_.FoundLocked(run_, collector_.servers(), collector_.common_head(), result.read, end_text);
  finder_.EndLocked(run_);
}

}  // namespace orvandel
