#include "app/io/open_address.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

extern char** environ;

namespace orvandel {

bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty())
    return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
    return false;
  // Not waited for by the caller, but reaped so that no zombie stays behind.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool OpenAddress(const std::string& address) {
  if (SpawnDetached({"xdg-open", address}))
    return true;
  return SpawnDetached({address});
}

}  // namespace orvandel
