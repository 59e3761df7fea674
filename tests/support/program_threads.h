// How a test sees that workers have ended without asking them: the threads of this process that
// carry the program's own name. A worker's thread (and a fake server's conversation thread)
// leaves that count once its work has ended; the toolkit's own threads, which come and go as it
// pleases, name themselves and are not counted.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/proc_status.h"

namespace orvandel::test_support {

// The first line of a thread's (or the process's) comm file: its name.
inline std::string ThreadName(const std::filesystem::path& comm) {
  std::ifstream file(comm);
  std::string name;
  std::getline(file, name);
  return name;
}

// The threads of this process as the kernel counts them, read in one step; -1 when unread.
inline int KernelThreadCount() {
  return static_cast<int>(ProcStatusNumber("Threads").value_or(-1));
}

// A sanitizer's runtime may start a thread of its own at the first thread start, named as the
// process is; one thread started and joined before the first count makes that thread part of
// every count instead of a difference.
inline void LetRuntimeThreadsStart() {
  static const bool started = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)started;
}

// The threads of this process, whatever their names, counted once a sanitizer's runtime has
// started its own.
inline int ThreadsOfThisProcess() {
  LetRuntimeThreadsStart();
  return KernelThreadCount();
}

// Threads of this process named as its main thread is.
//
// A walk over /proc/self/task can miss a running thread while another one ends, so only a walk
// that saw as many threads as the kernel counted before and after it is taken.
inline int ProgramThreadCount() {
  LetRuntimeThreadsStart();
  const std::string program = ThreadName("/proc/self/comm");
  for (;;) {
    const int before = KernelThreadCount();
    int seen = 0;
    int named = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      ++seen;
      named += ThreadName(task.path() / "comm") == program;
    }
    if (seen == before && KernelThreadCount() == before)
      return named;
  }
}

// Every thread of this process as "id name", one a line: for a failing test's message.
inline std::string ThreadList() {
  std::string list;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    list += task.path().filename().string() + " " + ThreadName(task.path() / "comm") + "\n";
  return list;
}

}  // namespace orvandel::test_support
