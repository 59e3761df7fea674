// The asyncio scanner of bench/support/asyncio_scan.py run on a server list file: the reference
// a scan of mostly silent addresses is set beside, in the same run.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace orvandel::bench {

struct PeerFigures {
  double wall = 0;   // seconds, as the peer measured its own scan
  int answered = 0;  // servers that answered
};

// Runs the peer over `servers_file` (in `folder`), entries without a port on `port`, each
// attempt and read bounded by `timeout_s`. Ends this process when python3 cannot be started.
inline PeerFigures RunAsyncioPeer(const std::string& folder, const std::string& servers_file,
                                  uint16_t port, const std::string& timeout_s) {
  const std::string out = folder + "/asyncio_peer.txt";
  const std::string port_text = std::to_string(port);
  const char* const argv[] = {"python3",
                              ASYNCIO_SCAN_PATH,
                              servers_file.c_str(),
                              port_text.c_str(),
                              timeout_s.c_str(),
                              "alt.test",
                              nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, "python3", &actions, nullptr, const_cast<char* const*>(argv), environ) !=
      0) {
    std::fprintf(stderr, "cannot start python3\n");
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::string text = test_support::ReadBytes(out);
  PeerFigures figures;
  figures.wall = std::atof(text.c_str());
  const size_t blank = text.find(' ');
  figures.answered = blank == std::string::npos ? 0 : std::atoi(text.c_str() + blank + 1);
  return figures;
}

}  // namespace orvandel::bench
