// The scan keeps its results and log lines itself, without a widget: a block appended to them
// keeps each line's address, and a list box made over them shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scan/ui/scan_state.h"
#include "app/widgets/list_box.h"
#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;

class NoStatus final : public StatusSink {
 public:
  void SetText(std::string) override {}
};

TEST(ScanLines, TheStateKeepsItsResultsAndLogWithoutAWidget) {
  ListLines server_lines;
  ServerList servers(server_lines);
  NoStatus status;
  ScanState state(servers, status);
  state.AppendBlock({{"a.example", "news://a.example"}, {"  group", "news://a.example/group"}},
                    state.results());
  state.log().Append("a.example: 200");
  EXPECT_EQ(state.results().Lines(), (Lines{"a.example", "  group"}));
  EXPECT_EQ(state.AddressOfLine(1), "news://a.example/group");
  EXPECT_EQ(state.log().Lines(), (Lines{"a.example: 200"}));

  ListBox results_box(state.results());
  ListBox log_box(state.log());
  EXPECT_EQ(results_box.model()->rowCount(), 2);
  EXPECT_EQ(log_box.model()->index(0, 0).data().toString(), "a.example: 200");

  state.results().Clear();
  state.ForgetResultLines();
  EXPECT_EQ(results_box.model()->rowCount(), 0);
  EXPECT_EQ(state.AddressOfLine(0), std::nullopt);
}

}  // namespace
}  // namespace orvandel
