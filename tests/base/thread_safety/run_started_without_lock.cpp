// A new run started without the owner's lock: a worker's check-then-write under the lock could
// straddle the start and write into the new run.
#include "tests/base/thread_safety/shapes.h"

namespace orvandel::shapes {

RunGeneration::Run Start(Scan& scan) {
  return scan.runs_.Start(scan.mutex_);
}

}  // namespace orvandel::shapes
