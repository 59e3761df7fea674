// What every conversation of one scan shares: fixed when "Start" is pressed, never changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/scan/netrc_logins.h"

namespace orvandel {

struct ScanRun {
  uint64_t generation = 0;          // the scan state's run (RunGeneration) this scan is
  std::vector<std::string> groups;  // the wanted newsgroups, copied from the required list
  int64_t read_timeout_ms = 0;      // seconds x 1000; 0 waits without limit
  uint16_t port = 119;              // the port of every server
  ScanLogins logins;                // the user's netrc logins and in-clear hosts
};

}  // namespace orvandel
