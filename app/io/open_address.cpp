#include "app/io/open_address.h"

#include <spawn.h>
#include <sys/wait.h>

#include <system_error>
#include <thread>
#include <vector>

#include "app/base/mutex.h"

extern char** environ;

namespace orvandel {

namespace {

// Children whose reaping thread the system refused: reaped at a later spawn instead, so that none
// stays a zombie, which would hold a process slot while slots are already short.
Mutex unreaped_mutex;
std::vector<pid_t> unreaped GUARDED_BY(unreaped_mutex);

void ReapEnded() {
  MutexLock lock(unreaped_mutex);
  std::erase_if(unreaped, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

}  // namespace

bool SpawnDetached(const std::vector<std::string>& argv, ThreadStarter& threads) {
  if (argv.empty())
    return false;
  ReapEnded();
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
    return false;
  // Not waited for by the caller, but reaped so that no zombie stays behind.
  try {
    std::thread reaper = threads.Start([pid] {
      int status = 0;
      ::waitpid(pid, &status, 0);
    });
    reaper.detach();
  } catch (const std::system_error&) {
    MutexLock lock(unreaped_mutex);
    unreaped.push_back(pid);
  }
  return true;
}

bool OpenAddress(const std::string& address) {
  if (SpawnDetached({"xdg-open", address}))
    return true;
  return SpawnDetached({address});
}

}  // namespace orvandel
