// How a test sees that workers have ended without asking them: the threads of this process that
// carry the program's own name. A worker's thread (and a fake server's conversation thread)
// leaves that count once its work has ended; the toolkit's own threads, which come and go as it
// pleases, name themselves and are not counted.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace orvandel::testing {

inline std::string ThreadName(const std::filesystem::path& comm) {
  std::ifstream file(comm);
  std::string name;
  std::getline(file, name);
  return name;
}

// Threads of this process named as its main thread is. A sanitizer's runtime may start a
// thread of its own at the first thread start, named as the process is; one thread started and
// joined before the first count makes that thread part of every count instead of a difference.
inline int ProgramThreadCount() {
  static const bool runtime_threads_started = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)runtime_threads_started;
  const std::string program = ThreadName("/proc/self/comm");
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    count += ThreadName(task.path() / "comm") == program;
  return count;
}

}  // namespace orvandel::testing
