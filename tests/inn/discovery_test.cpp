// "Update NewsGroups" against the real INN server: its DATE, its help text's NEWGROUPS form and
// its list of new groups, through the real dialog, then the merge into groups.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/groups/discovery_support.h"
#include "tests/inn/inn_server.h"

namespace orvandel::test_support {
namespace {

using Lines = std::vector<std::string>;

class InnDiscovery : public DiscoveryTest {
 protected:
  void SetUp() override { ORVANDEL_REQUIRE_INN(inn_server); }

  // The window with `hosts` as its server list, its news port at INN's plain port.
  MainWindow& OpenOnInn(const Lines& hosts) {
    fixture = std::make_unique<WindowFixture>(inn_server.plain_port());
    std::string list;
    for (const auto& host : hosts)
      list += host + "\r\n";
    WriteBytes(fixture->dir.File("servers.txt"), list);
    WriteBytes(fixture->dir.File("groups.txt"), "alt.test\r\nmisc.test\r\n");
    MainWindow& opened = fixture->Open();
    NoteThreads();
    return opened;
  }

  InnServer inn_server = ReadInnServer();
};

Lines Sorted(Lines lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(InnDiscovery, FindsTheGroupsCreatedSinceTheStartDateOnEveryServerAndMergesThem) {
  const Lines hosts = {"127.0.0.1", "::1", "localhost"};
  OpenOnInn(hosts);
  struct Case {
    const char* days;
    Lines found;  // each server's new groups, sorted
  };
  // The new group is created at the server's start, the gapped one 30 days before it.
  const std::vector<Case> cases = {
      {"100",
       {"alt.test.new", "alt.test.new", "alt.test.new", "misc.test", "misc.test", "misc.test"}},
      {"10", {"alt.test.new", "alt.test.new", "alt.test.new"}},
  };
  InDialog([&](UpdateGroupsDialog& dialog) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("days ") + c.days);
      parts().daysField.setText(c.days);
      FindGroups(dialog, 30000);
      EXPECT_EQ(Sorted(parts().newGroupsList.Lines()), c.found);
      EXPECT_EQ(parts().discoveryStatusLabel.Text(),
                "Servers left 0 Newsgroups found: " + std::to_string(c.found.size()));
    }
    Press(dialog, "Ok");
  });
  // The names merged once each, in collation order, beside the master list's own.
  EXPECT_EQ(ReadBytes(fixture->dir.File("groups.txt")),
            "alt.test\r\nalt.test.new\r\nmisc.test\r\n");
}

}  // namespace
}  // namespace orvandel::test_support
