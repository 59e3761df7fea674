// Threads' names as the kernel keeps them (at most 15 bytes). A thread made by another takes
// its maker's name; the pool's threads set theirs when they park and when handed a body, so a
// thread bears the program's name exactly while it does the program's work.
#pragma once

#include <string>
#include <thread>

namespace orvandel {

// The name a pool thread bears while it waits for a body.
inline constexpr char kParkedThreadName[] = "orvandel-idle";

// The calling thread's name.
std::string CurrentThreadName();
// Names the calling thread; a longer name is cut to the kernel's 15 bytes.
void NameCurrentThread(const std::string& name);
// Names another thread of this process, at once: it bears the name before this returns.
void NameThread(std::thread::native_handle_type thread, const std::string& name);

}  // namespace orvandel
