// Banned servers and the new-newsgroup discovery in the real window: a server the history's
// banned list names, in any form, is never asked for new groups; the run counts it as finished
// and completes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/history/history_store.h"
#include "app/history/server_key.h"
#include "tests/groups/discovery_support.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using testing::DiscoveryTest;
using testing::NewGroupsScript;

TEST_F(DiscoveryTest, ABannedServerIsNeverAskedForNewGroups) {
  Open({NewGroupsScript()});
  {
    HistoryError error;
    auto store = HistoryStore::Open(File("history.sqlite"), error);
    ASSERT_NE(store, nullptr) << error.message;
    ASSERT_TRUE(store->Ban(HistoryKeyOf("127.0.0.01"), "127.0.0.01", 1, error)) << error.message;
  }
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
