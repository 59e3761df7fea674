// Banned servers and the new-newsgroup discovery in the real window: a server the history's
// banned list names, in any form, is never asked for new groups; the run counts it as finished
// and completes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/groups/discovery_support.h"
#include "tests/support/history_file.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using test_support::DiscoveryTest;
using test_support::NewGroupsScript;

TEST_F(DiscoveryTest, ABannedServerIsNeverAskedForNewGroups) {
  Open({NewGroupsScript()});
  ASSERT_NO_FATAL_FAILURE(test_support::BanInHistory(File("history.sqlite"), {"127.0.0.01"}));
  // Every line names the fake server; the banned one in two forms.
  window().findServersPage.serverList.Replace({"news://127.0.0.01/", "127.0.0.1", "127.0.0.01"});
  InDialog([&](UpdateGroupsDialog& dialog) {
    FindGroups(dialog);
    EXPECT_EQ(server->connections(), 1);
    EXPECT_EQ(parts().newGroupsList.Lines(), (Lines{"alt.new.one", "comp.new.two"}));
    EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Servers left 0 Newsgroups found: 2");
    Press(dialog, "Ok");
  });
  EXPECT_EQ(window().findServersPage.serverList.Entries(),
            (Lines{"news://127.0.0.01/", "127.0.0.1", "127.0.0.01"}));
}

}  // namespace
}  // namespace orvandel
