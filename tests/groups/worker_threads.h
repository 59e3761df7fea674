// How a test sees that workers have ended without asking them: the threads of this process that
// carry the program's own name. A worker's thread (and a fake server's conversation thread)
// leaves that count once its work has ended; the toolkit's own threads, which come and go as it
// pleases, name themselves and are not counted.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace orvandel::testing {

inline std::string ThreadName(const std::filesystem::path& comm) {
  std::ifstream file(comm);
  std::string name;
  std::getline(file, name);
  return name;
}

// Threads of this process named as its main thread is.
inline int ProgramThreadCount() {
  const std::string program = ThreadName("/proc/self/comm");
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    count += ThreadName(task.path() / "comm") == program;
  return count;
}

}  // namespace orvandel::testing
