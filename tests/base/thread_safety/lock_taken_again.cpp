// A caller that holds the list's lock and calls the function that takes it: with a plain mutex
// this deadlocks at once (the habit of a recursive lock). The ...Locked helper is the way.
#include "tests/base/thread_safety/shapes.h"

namespace orvandel::shapes {

void Fill(List& list) {
  MutexLock lock(list.mutex());
  list.Append("a");
}

}  // namespace orvandel::shapes
