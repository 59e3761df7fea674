// The server list keeps its lines without a widget: every change reaches the lines it was given,
// and a list box made later over them shows them as they are.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/servers/ui/server_list.h"
#include "app/widgets/list_box.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;

TEST(ServerListLines, EveryChangeReachesTheLinesWithoutAWidget) {
  ListLines lines;
  ServerList servers(lines);
  servers.AppendAll({"a.example", "b.example"});
  std::thread worker([&servers] {
    EXPECT_TRUE(servers.AppendIfNew("c.example"));
    EXPECT_FALSE(servers.AppendIfNew("a.example"));
  });
  worker.join();
  EXPECT_EQ(lines.Lines(), (Lines{"a.example", "b.example", "c.example"}));
  EXPECT_TRUE(servers.RemoveAt(1));
  EXPECT_FALSE(servers.RemoveAt(5));
  EXPECT_EQ(lines.Lines(), (Lines{"a.example", "c.example"}));
  EXPECT_EQ(servers.Entries(), lines.Lines());

  // A line put in by hand becomes an entry at "Start".
  lines.Append("d.example");
  {
    MutexLock lock(servers.mutex());
    servers.TakeListBoxLinesLocked();
  }
  EXPECT_EQ(servers.Entries(), (Lines{"a.example", "c.example", "d.example"}));

  servers.Replace({});
  EXPECT_EQ(lines.Count(), 0);
}

TEST(ServerListLines, AListBoxMadeLaterShowsTheLinesAsTheyAre) {
  ListLines lines;
  ServerList servers(lines);
  servers.AppendAll({"a.example", "b.example"});
  ListBox box(lines);
  ASSERT_EQ(box.model()->rowCount(), 2);
  EXPECT_EQ(box.model()->index(1, 0).data().toString(), "b.example");
  servers.RemoveAt(0);
  ASSERT_EQ(box.model()->rowCount(), 1);
  EXPECT_EQ(box.model()->index(0, 0).data().toString(), "b.example");
}

}  // namespace
}  // namespace orvandel
