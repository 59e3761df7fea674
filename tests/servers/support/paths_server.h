// Scripted servers for the finder of servers in articles (the window's dialog and orvandel-cli
// articles): the Paths of their articles name other servers.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_nntp_server.h"

namespace orvandel::test_support {

// A newsgroup of a PathsServer.
struct PathsGroup {
  std::string group_reply;         // the status line GROUP gets, e.g. "211 5 1 5 alt.test"
  std::vector<std::string> paths;  // HDR Path's lines, "NUMBER PATH", without status and end
};

// Carries `groups` (by name) and answers HDR Path with the Paths of the group selected last;
// QUIT gets "205 bye" and the end of the connection.
inline NntpScript PathsServer(const std::map<std::string, PathsGroup>& groups) {
  NntpScript script;
  for (const auto& [name, group] : groups)
    script.groups[name] = FakeLine(group.group_reply);
  auto selected = std::make_shared<std::string>();  // shared by the script's copies
  script.custom = [selected, groups](const std::string& command) -> std::optional<FakeReply> {
    if (command.rfind("GROUP ", 0) == 0) {
      *selected = command.substr(6);
      return std::nullopt;  // the group's own reply
    }
    const auto group = groups.find(*selected);
    if (command.rfind("HDR Path ", 0) == 0 && group != groups.end()) {
      std::vector<std::string> lines{"225 Headers follow"};
      lines.insert(lines.end(), group->second.paths.begin(), group->second.paths.end());
      lines.push_back(".");
      return FakeLines(lines);
    }
    if (command == "QUIT")
      return FakeLine("205 bye", FakeEnd::kClose);
    return std::nullopt;
  };
  return script;
}

// Carries alt.test (five articles) and sends the first line of HDR's listing, then nothing more
// while the connection stays open.
inline NntpScript SilentAtHdr() {
  NntpScript script;
  script.groups["alt.test"] = FakeLine("211 5 1 5 alt.test");
  script.custom = [](const std::string& command) -> std::optional<FakeReply> {
    if (command.rfind("HDR ", 0) == 0)
      return FakeReply{"225 Headers follow\r\n1 root.example!one.example!x\r\n", FakeEnd::kStall};
    return std::nullopt;
  };
  return script;
}

}  // namespace orvandel::test_support
