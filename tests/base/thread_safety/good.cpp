// Each shape used as the application uses it: clean under the analysis with -Werror.
#include "tests/base/thread_safety/shapes.h"

namespace orvandel::shapes {

bool Claim(Scan& scan, RunGeneration::Run run) {
  MutexLock list(scan.list_.mutex());
  MutexLock lock(scan.mutex_);
  if (!scan.runs_.IsCurrentLocked(run, scan.mutex_) || scan.next_ >= scan.list_.CountLocked())
    return false;
  ++scan.next_;
  return true;
}

RunGeneration::Run Start(Scan& scan) {
  MutexLock lock(scan.mutex_);
  scan.next_ = 0;
  return scan.runs_.Start(scan.mutex_);
}

void Fill(List& list) {
  list.Append("a");
  MutexLock lock(list.mutex());
  list.AppendLocked("b");
}

}  // namespace orvandel::shapes
