// Fake servers and files of the scan tests of orvandel-cli.
#pragma once

#include <string>
#include <vector>

#include "tests/support/fake_nntp_server.h"
#include "tests/support/report_servers.h"

namespace orvandel::test_support {

// A server that answers every wanted newsgroup of `groups`. Its listing, four characters, comes
// after half a second, so its speed text is "0.00" on any machine (4 characters over 500 ms to
// 4 s), and outputs of two scans can be compared byte for byte.
inline NntpScript Answering(const std::vector<std::string>& groups, const std::string& banner) {
  NntpScript script;
  script.greeting = FakeLine("200 " + banner);
  for (const auto& name : groups)
    script.groups[name] = FakeLine("211 1500 1000 2622 " + name);
  script.list = FakeLines({"215", "."});
  script.list.delay_ms = 500;
  return script;
}

// The bytes of a file of `lines`, each followed by CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines)
    bytes += line + "\r\n";
  return bytes;
}

}  // namespace orvandel::test_support
