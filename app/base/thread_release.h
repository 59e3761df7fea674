// What a library keeps per thread (OpenSSL's error queue, its random generator's state) is freed
// by that library when the thread ends. A thread of the pool does not end between the bodies it
// runs, so it calls the hooks registered here after each body instead: the next body starts as
// on a fresh thread, and nothing is left at the process's end, when a library's own clean-up no
// longer frees the state of threads still alive (LeakSanitizer reports it).
#pragma once

#include <cstddef>

namespace orvandel {

// The most hooks that can be added; one per library that keeps state per thread.
inline constexpr size_t kMostThreadReleaseHooks = 8;

// Adds `hook`; a hook added again is kept once. Any thread.
// REQUIRES: fewer than kMostThreadReleaseHooks other hooks added; `hook` may run on any thread
// at any time after it is added (also while the process exits) and never throws.
void AddThreadReleaseHook(void (*hook)());

// Runs every hook added so far, on the calling thread.
void RunThreadReleaseHooks();

}  // namespace orvandel
