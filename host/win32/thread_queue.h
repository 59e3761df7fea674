// Inside the layer: the per-thread message queue that CoInitialize and GetMessageA create.
#pragma once

namespace orvandel::win32 {

// Gives the calling thread its message queue if it has none yet. The queue lives until the
// thread ends; from then on, posting to the thread's identifier fails.
void EnsureCurrentThreadQueue();

}  // namespace orvandel::win32
