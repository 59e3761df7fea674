// A scripted server that asks for a login: it lists AUTHINFO USER among its capabilities and
// lets alt.secret be read only after the login "ann" with the password it is made with;
// alt.test is open to all.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/fake_nntp_server.h"

namespace orvandel::test_support {

// REQUIRES: `password` holds no line end.
inline NntpScript LoginServer(const std::string& password) {
  NntpScript script;
  script.greeting = FakeLine("200 accounts here");
  script.groups["alt.test"] = FakeLine("211 5 1 5 alt.test");
  script.list = FakeLines({"215", "."});
  // Per script, shared by its connections: a login on one lets the others read alt.secret too.
  auto logged_in = std::make_shared<std::atomic<bool>>(false);
  script.custom = [logged_in, password](const std::string& line) -> std::optional<FakeReply> {
    if (line == "capabilities")
      return FakeLines({"101 Capability list:", "VERSION 2", "READER", "AUTHINFO USER", "."});
    if (line == "authinfo user ann")
      return FakeLine("381 password please");
    if (line == "authinfo pass " + password) {
      logged_in->store(true);
      return FakeLine("281 welcome");
    }
    if (line == "group alt.secret")
      return logged_in->load() ? FakeLine("211 9 1 9 alt.secret") : FakeLine("480 login first");
    return std::nullopt;
  };
  return script;
}

}  // namespace orvandel::test_support
