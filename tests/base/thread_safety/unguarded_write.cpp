// A write of guarded state without its lock.
#include "tests/base/thread_safety/shapes.h"

namespace orvandel::shapes {

void Reset(Scan& scan) {
  scan.next_ = 0;
}

}  // namespace orvandel::shapes
