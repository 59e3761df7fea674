#include "app/servers/ui/article_finder.h"

#include <utility>

#include "app/servers/article_paths.h"
#include "app/servers/ui/article_finder_worker.h"

namespace orvandel {

ArticleFinder::ArticleFinder(NameListSink& names, StatusSink& status, ThreadStarter& threads)
    : names_list_(names), status_(status), threads_(threads) {}

ArticleFinder::~ArticleFinder() {
  {
    MutexLock lock(mutex_);
    runs_.Outdate(mutex_);
  }
  for (const std::unique_ptr<ArticleFinderWorker>& worker : workers_)
    worker->RequestQuit();
  workers_.clear();  // joins each: their connections were aborted, so promptly
}

void ArticleFinder::Start(ArticleSearch search) {
  Run run = RunGeneration::kNoRun;
  {
    MutexLock lock(mutex_);
    run = runs_.Start(mutex_);
    over_ = false;
    root_entry_ = search.root_entry;
    root_identity_.reset();
    listed_ = search.listed;
    known_ = std::make_unique<KnownServers>(root_entry_, root_identity_, listed_);
    names_.clear();
    marks_.clear();
    articles_read_ = 0;
    banned_ = BannedServers();
    names_list_.Replace({});
    status_.SetText("Connecting..");
  }
  EndWorkers();
  try {
    workers_.push_back(
        std::make_unique<ArticleFinderWorker>(*this, run, std::move(search), threads_));
  } catch (...) {
    MutexLock lock(mutex_);
    over_ = true;
    status_.SetText("Stopped");
    throw;
  }
}

void ArticleFinder::Stop() {
  {
    MutexLock lock(mutex_);
    if (runs_.AnyStarted() && !over_) {
      over_ = true;
      ArticlePathsResult stopped;
      stopped.outcome = ArticlePathsOutcome::kStopped;
      stopped.read = articles_read_;
      status_.SetText(ArticlePathsEndText(stopped, names_.size()));
    }
  }
  EndWorkers();
}

void ArticleFinder::EndWorkers() {
  std::erase_if(workers_, [](const std::unique_ptr<ArticleFinderWorker>& worker) {
    return worker->Finished();
  });
  for (const std::unique_ptr<ArticleFinderWorker>& worker : workers_)
    worker->RequestQuit();
}

int ArticleFinder::AddNewNamesTo(ServerList& servers) {
  // The server list's lock and this one are never held together: the marks are taken against
  // the list as it is, the list appends with its own test, and the marks then follow it.
  std::vector<std::string> fresh;
  std::vector<std::string> kept_out;
  {
    std::vector<std::string> entries = servers.Entries();
    MutexLock lock(mutex_);
    RemarkLocked(root_identity_, std::move(entries));
    for (size_t i = 0; i < names_.size(); ++i) {
      if (marks_[i] != ServerMark::kNew)
        continue;
      (banned_.Holds(names_[i]) ? kept_out : fresh).push_back(names_[i]);
    }
  }
  int added = 0;
  for (const std::string& name : fresh)
    added += servers.AppendIfNew(name) ? 1 : 0;
  servers.TellBannedKeptOut(kept_out);
  std::vector<std::string> entries = servers.Entries();
  MutexLock lock(mutex_);
  RemarkLocked(root_identity_, std::move(entries));
  return added;
}

std::vector<std::string> ArticleFinder::Names() {
  MutexLock lock(mutex_);
  return names_;
}

bool ArticleFinder::GoesOnLocked(Run run) const {
  return !over_ && runs_.IsCurrentLocked(run, mutex_);
}

void ArticleFinder::FoundLocked(Run run, const std::vector<PathServer>& found,
                                const std::optional<std::string>& root_identity,
                                int64_t articles_read, const std::string& status_text) {
  if (!GoesOnLocked(run))
    return;
  articles_read_ = articles_read;
  if (root_identity != root_identity_)
    RemarkLocked(root_identity, listed_);
  std::vector<std::string> lines;
  for (size_t i = names_.size(); i < found.size(); ++i) {
    names_.push_back(found[i].name);
    marks_.push_back(known_->MarkOf(found[i].name));
    lines.push_back(FoundNameLine(names_.back(), marks_.back()));
  }
  if (!lines.empty())
    names_list_.AppendMany(std::move(lines));
  status_.SetText(status_text);
}

void ArticleFinder::KeepBannedLocked(Run run, BannedServers banned) {
  if (GoesOnLocked(run))
    banned_ = std::move(banned);
}

void ArticleFinder::EndLocked(Run run) {
  if (GoesOnLocked(run))
    over_ = true;
}

void ArticleFinder::RemarkLocked(const std::optional<std::string>& root_identity,
                                 std::vector<std::string> listed) {
  root_identity_ = root_identity;
  listed_ = std::move(listed);
  known_ = std::make_unique<KnownServers>(root_entry_, root_identity_, listed_);
  bool changed = false;
  for (size_t i = 0; i < names_.size(); ++i) {
    const ServerMark mark = known_->MarkOf(names_[i]);
    changed = changed || mark != marks_[i];
    marks_[i] = mark;
  }
  if (!changed)
    return;
  std::vector<std::string> lines;
  lines.reserve(names_.size());
  for (size_t i = 0; i < names_.size(); ++i)
    lines.push_back(FoundNameLine(names_[i], marks_[i]));
  names_list_.Replace(std::move(lines));
}

}  // namespace orvandel
