// A claim that takes the scan's lock before the list's: the order declared beside the locks is
// broken, which can deadlock against a change of the list that takes them the right way.
#include "tests/base/thread_safety/shapes.h"

namespace orvandel::shapes {

bool Claim(Scan& scan) {
  MutexLock lock(scan.mutex_);
  MutexLock list(scan.list_.mutex());
  return scan.next_ < scan.list_.CountLocked();
}

}  // namespace orvandel::shapes
