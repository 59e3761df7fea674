// The shapes the application's locking takes, small, for the analysis tests: a list with its
// own lock, and scan state whose lock is taken after the list's (declared beside it), with a
// run generation checked under it.
#pragma once

#include <string>
#include <vector>

#include "app/base/mutex.h"
#include "app/base/run_generation.h"

namespace orvandel::shapes {

class List {
 public:
  Mutex& mutex() RETURN_CAPABILITY(mutex_) { return mutex_; }
  void Append(std::string host) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    AppendLocked(std::move(host));
  }
  void AppendLocked(std::string host) REQUIRES(mutex_) { hosts_.push_back(std::move(host)); }
  size_t CountLocked() const REQUIRES(mutex_) { return hosts_.size(); }

 private:
  Mutex mutex_;                                        // guards hosts_
  std::vector<std::string> hosts_ GUARDED_BY(mutex_);  // the entries
};

class Scan {
 public:
  explicit Scan(List& list) : list_(list) {}

  List& list_;                                 // the list the scan walks
  Mutex mutex_ ACQUIRED_AFTER(list_.mutex());  // after the list's lock, never before
  RunGeneration runs_;                         // started and checked under mutex_
  size_t next_ GUARDED_BY(mutex_) = 0;         // the next position to claim
};

}  // namespace orvandel::shapes
