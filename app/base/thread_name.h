// Threads' names as the kernel keeps them (at most 15 bytes). A thread made by another takes
// its maker's name, so a thread bearing the program's name is one doing its work; threads that
// wait for work between runs (the conversation engine's) are named apart.
#pragma once

#include <string>
#include <thread>

namespace orvandel {

// Names another thread of this process, at once: it bears the name before this returns. A
// longer name is cut to the kernel's 15 bytes.
void NameThread(std::thread::native_handle_type thread, const std::string& name);

}  // namespace orvandel
