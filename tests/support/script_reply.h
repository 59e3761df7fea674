// One command of a scripted server answered otherwise than its script says.
#pragma once

#include <cctype>
#include <optional>
#include <string>

#include "tests/support/fake_nntp_server.h"

namespace orvandel::test_support {

// `script`, but `command` (the first word of a line, in any case) is answered with `reply`;
// every other line as `script` answers it. Calls nest: the latest wins for its command.
inline NntpScript WithReply(NntpScript script, const std::string& command, FakeReply reply) {
  auto earlier = script.custom;
  script.custom = [=](const std::string& line) -> std::optional<FakeReply> {
    std::string verb = line.substr(0, line.find(' '));
    for (char& c : verb)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (verb == command)
      return reply;
    return earlier ? earlier(line) : std::nullopt;
  };
  return script;
}

}  // namespace orvandel::test_support
