// Starting the program's own threads. Every thread is made here, so that a test can have the
// system refuse a new thread on demand, as it does when the process has no thread to give.
#pragma once

#include <functional>
#include <thread>

namespace orvandel {

// Makes a thread running `body`. Throws std::system_error when the system refuses a new thread
// (as std::thread does); nothing runs then.
std::thread StartThread(std::function<void()> body);

// What StartThread makes its threads with; the default constructs a std::thread.
using ThreadMaker = std::thread (*)(std::function<void()> body);

// Makes StartThread use `maker` from now on, in the whole process; returns the one it replaces.
ThreadMaker ReplaceThreadMaker(ThreadMaker maker);

// Whether StartThread makes threads with the system's own maker (no test has replaced it).
bool SystemThreadMakerInstalled();

// Makes a thread with the system's own maker, whatever StartThread uses: for threads made ahead
// of need, which must not use up what a test's maker allows the program's own starts.
// Throws std::system_error as StartThread does.
std::thread StartSystemThread(std::function<void()> body);

}  // namespace orvandel
