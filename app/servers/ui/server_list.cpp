#include "app/servers/ui/server_list.h"

#include <algorithm>
#include <utility>

#include "app/history/banned_servers.h"

namespace orvandel {

namespace {

// Where changes go while no observer is registered.
class NoObserver final : public ServerListObserver {
 public:
  void EntryLeaving(size_t /*position*/) override {}
  void AllEntriesLeaving() override {}
  void ListChanged(int32_t /*count*/) override {}
};

ServerListObserver& Nobody() {
  static NoObserver nobody;
  return nobody;
}

}  // namespace

ServerList::ServerList(ListLines& lines) : lines_(lines), observer_(&Nobody()) {}

void ServerList::SetObserver(ServerListObserver* observer) {
  MutexLock lock(mutex_);
  observer_ = observer != nullptr ? observer : &Nobody();
}

void ServerList::KeepOutBanned(std::string history_file, LineSink& notices) {
  history_file_ = std::move(history_file);
  notices_ = &notices;
}

void ServerList::TellBannedKeptOut(const std::vector<std::string>& entries) const {
  if (!entries.empty() && notices_ != nullptr)
    notices_->Append(NotAddedBannedText(entries));
}

std::vector<std::string> ServerList::Entries() {
  MutexLock lock(mutex_);
  return EntriesLocked();
}

std::vector<std::string> ServerList::EntriesLocked() const {
  std::vector<std::string> hosts;
  hosts.reserve(entries_.size());
  for (const Entry& entry : entries_)
    hosts.push_back(entry.host);
  return hosts;
}

void ServerList::AppendAll(std::vector<std::string> hosts) {
  MutexLock lock(mutex_);
  for (std::string& host : hosts)
    AppendLocked(std::move(host));
}

void ServerList::AppendAllAndShow(std::vector<std::string> hosts, StatusSink& status,
                                  CountText text) {
  MutexLock lock(mutex_);
  for (std::string& host : hosts)
    AppendLocked(std::move(host));
  status.SetText(text(Count()));
}

bool ServerList::AppendIfNew(std::string_view host) {
  MutexLock lock(mutex_);
  return AppendIfNewLocked(host);
}

bool ServerList::AppendIfNewLocked(std::string_view host) {
  if (index_.Contains(host))
    return false;
  AppendLocked(std::string(host));
  return true;
}

void ServerList::Replace(std::vector<std::string> hosts) {
  MutexLock lock(mutex_);
  ReplaceLocked(std::move(hosts));
}

void ServerList::ReplaceLocked(std::vector<std::string> hosts) {
  StoreEntriesLocked(hosts);
  lines_.Replace(std::move(hosts));
  observer_->ListChanged(Count());
}

void ServerList::ReplaceAndShow(std::vector<std::string> hosts, StatusSink& status,
                                CountText text) {
  MutexLock lock(mutex_);
  ReplaceLocked(std::move(hosts));
  status.SetText(text(Count()));
}

bool ServerList::RemoveAt(int index) {
  MutexLock lock(mutex_);
  if (index < 0 || index >= lines_.Count())
    return false;
  const auto position = static_cast<size_t>(index);
  if (position < entries_.size()) {
    observer_->EntryLeaving(position);
    index_.Remove(entries_[position].host);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    count_.store(static_cast<int32_t>(entries_.size()));
  }
  lines_.RemoveAt(index);
  observer_->ListChanged(Count());
  return true;
}

void ServerList::ShowCount(StatusSink& status, CountText text) {
  MutexLock lock(mutex_);
  status.SetText(text(Count()));
}

void ServerList::ReplaceFromFile(std::vector<std::string> hosts, StatusSink* status,
                                 CountText text) {
  MutexLock lock(mutex_);
  saved_ = hosts;
  ReplaceLocked(std::move(hosts));
  if (status != nullptr)
    status->SetText(text(Count()));
}

void ServerList::MarkSaved(std::vector<std::string> hosts) {
  MutexLock lock(mutex_);
  saved_ = std::move(hosts);
}

bool ServerList::HasUnsavedChanges() {
  MutexLock lock(mutex_);
  return !std::equal(
      entries_.begin(), entries_.end(), saved_.begin(), saved_.end(),
      [](const Entry& entry, const std::string& host) { return entry.host == host; });
}

void ServerList::TakeListBoxLinesLocked() {
  StoreEntriesLocked(lines_.Lines());
}

std::optional<ServerList::Entry> ServerList::EntryAtLocked(size_t position) const {
  if (position >= entries_.size())
    return std::nullopt;
  return entries_[position];
}

std::optional<size_t> ServerList::PositionOfLocked(uint64_t key, size_t last_seen) const {
  for (size_t k = std::min(last_seen + 1, entries_.size()); k-- > 0;) {
    if (entries_[k].key == key)
      return k;
  }
  return std::nullopt;
}

void ServerList::AppendLocked(std::string host) {
  index_.Add(host);
  entries_.push_back(Entry{host, NewKeyLocked()});
  lines_.Append(std::move(host));
  count_.store(static_cast<int32_t>(entries_.size()));
}

void ServerList::StoreEntriesLocked(const std::vector<std::string>& hosts) {
  observer_->AllEntriesLeaving();
  entries_.clear();
  entries_.reserve(hosts.size());
  index_.Clear();
  for (const std::string& host : hosts) {
    entries_.push_back(Entry{host, NewKeyLocked()});
    index_.Add(host);
  }
  count_.store(static_cast<int32_t>(entries_.size()));
}

}  // namespace orvandel
