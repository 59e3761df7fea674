// "Ok" of the Update groups dialog in the real window: groups.txt afterwards, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/io/lines_file.h"
#include "tests/groups/discovery_support.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using test_support::DiscoveryTest;
using test_support::NewGroupsScript;
using test_support::ReadBytes;
using test_support::WriteBytes;

class MergeCommand : public DiscoveryTest {
 protected:
  // Opens the dialog, puts `found` in the new-groups list box as servers would, presses "Ok";
  // "Ok" is to show the messages `told`.
  void OkWith(const Lines& found, const Lines& told = {}) {
    size_t before_ok = 0;
    InDialog([&](UpdateGroupsDialog& dialog) {
      const Lines shown = fixture->ui.messages();
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.back(), "This is only an exsperimentle add-on!.");
      before_ok = shown.size();
      parts().newGroupsList.AppendMany(found);
      Press(dialog, "Ok");
      EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(parts().newGroupsList.Count(), 0);
    EXPECT_EQ(parts().discoveryStatusLabel.Text(), "Stoped");
    const Lines shown = fixture->ui.messages();
    EXPECT_EQ(Lines(shown.begin() + static_cast<std::ptrdiff_t>(before_ok), shown.end()), told);
  }
  // What "Ok" says when the merged list would pass its limit.
  std::string TooLongMessage() {
    return "The merged list would hold more than 200000 lines; " + File("groups.txt") +
           " is left as it is.";
  }
};

TEST_F(MergeCommand, MergesAtTheirPlacesAndRewritesWithCrLf) {
  struct Case {
    const char* master;
    Lines found;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"alt.a\nalt.c\n",
       {"alt.b", "alt.d", "alt.b", "alt.a"},
       "alt.a\r\nalt.b\r\nalt.c\r\nalt.d\r\n"},
      {"alt.a\ralt.a\ralt.z", {"alt.b"}, "alt.a\r\nalt.b\r\nalt.z\r\n"},
      {"alt.a\r\n\r\nalt.m\r\n", {"-x", "alt.b"}, "alt.a\r\n\r\nalt.b\r\nalt.m\r\n"},
      // Collation puts alt.c- first, character order alt.c++: both at their places.
      {"alt.a\nalt.c+z\nalt.d\n",
       {"alt.c-", "alt.c++"},
       "alt.a\r\nalt.c++\r\nalt.c+z\r\nalt.c-\r\nalt.d\r\n"},
      {"alt.z\n", {"alt.\xe9"}, "alt.z\r\nalt.\xe9\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.master);
    Open({NewGroupsScript()}, 1, c.master);
    OkWith(c.found);
    EXPECT_EQ(ReadBytes(File("groups.txt")), c.written);
  }
}

// 10,000 found names into 80,000 master lines, as discovery brings them: 38 names hold "_",
// which collation puts before "." and character order after it. Every new name is inserted and
// the file stays in character order.
TEST_F(MergeCommand, EveryNewNameOfTenThousandIsInserted) {
  auto name = [](int hierarchy, int group) {
    char text[32];
    std::snprintf(text, sizeof text, "alt.h%02d.g%05d", hierarchy, group);
    return std::string(text);
  };
  std::string master;
  for (int h = 0; h < 80; ++h) {
    for (int g = 0; g < 1000; ++g)
      master += name(h, 2 * g) + "\n";
  }
  Lines found;
  for (int h = 0; h < 38; ++h)
    found.push_back(name(h, 0).substr(0, 7) + "_new");  // alt.h07_new
  for (int i = 0; found.size() < 10000; ++i)
    found.push_back(name(i % 80, 2 * (i / 80) + 1));  // between two master lines
  found.push_back(found[100]);                        // reported twice
  found.push_back(name(5, 10));                       // already in the master list
  Open({NewGroupsScript()}, 1, master.c_str());
  OkWith(found);

  const Lines written = SplitLines(ReadBytes(File("groups.txt")));
  EXPECT_EQ(written.size(), 90000u);
  EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
  EXPECT_TRUE(std::adjacent_find(written.begin(), written.end()) == written.end());
  size_t missing = 0;
  for (size_t i = 0; i < 10000; ++i)
    missing += std::binary_search(written.begin(), written.end(), found[i]) ? 0 : 1;
  EXPECT_EQ(missing, 0u);
}

TEST_F(MergeCommand, ShowsEachStageInTheListBox) {
  Open({NewGroupsScript()}, 1, "alt.a\n");
  Lines shown;
  QObject::connect(
      parts().newGroupsList.model(), &QAbstractItemModel::rowsInserted,
      [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row) {
          shown.push_back(
              parts().newGroupsList.model()->index(row, 0).data().toString().toStdString());
        }
      });
  OkWith({"alt.b"});
  EXPECT_EQ(shown, (Lines{"alt.b", "Sorting..", "Combining list..", "saving."}));
  EXPECT_EQ(ReadBytes(File("groups.txt")), "alt.a\r\nalt.b\r\n");
}

TEST_F(MergeCommand, WithoutAMasterListTheFoundNamesBecomeIt) {
  Open({NewGroupsScript()}, 1, nullptr);
  EXPECT_TRUE(page().downloadHintPanel.isVisibleTo(&page()));
  OkWith({"alt.d", "alt.C", "alt.c", "alt.c", "-x"});
  EXPECT_EQ(ReadBytes(File("groups.txt")), "alt.c\r\nalt.C\r\nalt.d\r\n");
  // Three lines or more: the download hint is no longer needed.
  EXPECT_FALSE(page().downloadHintPanel.isVisibleTo(&page()));
}

TEST_F(MergeCommand, TheHintStaysWhenTheMergedListIsShort) {
  Open({NewGroupsScript()}, 1, nullptr);
  OkWith({"alt.a", "alt.b"});
  EXPECT_EQ(ReadBytes(File("groups.txt")), "alt.a\r\nalt.b\r\n");
  EXPECT_TRUE(page().downloadHintPanel.isVisibleTo(&page()));
}

TEST_F(MergeCommand, OkWithNothingFoundLeavesTheFileAlone) {
  Open({NewGroupsScript()}, 1, "alt.b\nalt.a");
  OkWith({});
  EXPECT_EQ(ReadBytes(File("groups.txt")), "alt.b\nalt.a");
  // After a merge the next opening starts empty, and its "Ok" touches nothing either.
  OkWith({"alt.c"});
  EXPECT_EQ(ReadBytes(File("groups.txt")), "alt.b\r\nalt.a\r\nalt.c\r\n");
  WriteBytes(File("groups.txt"), "alt.x\n");
  InDialog([&](UpdateGroupsDialog& dialog) {
    EXPECT_EQ(parts().newGroupsList.Count(), 0);
    Press(dialog, "Ok");
  });
  EXPECT_EQ(ReadBytes(File("groups.txt")), "alt.x\n");
}

TEST_F(MergeCommand, BeyondTheLimitTheFileStaysAsItWas) {
  std::string master;
  for (int i = 0; i < 200000; ++i)
    master += "alt.g" + std::to_string(100000 + i) + "\n";
  Open({NewGroupsScript()}, 1, master.c_str());
  OkWith({"alt.a"}, {TooLongMessage()});
  EXPECT_EQ(ReadBytes(File("groups.txt")), master);
}

TEST_F(MergeCommand, AtTheLimitTheFileIsRewritten) {
  std::string master;
  for (int i = 0; i < 199998; ++i)
    master += "alt.g" + std::to_string(100000 + i) + "\n";
  Open({NewGroupsScript()}, 1, master.c_str());
  // 200,000 merged lines, a repeat among them: written, the repeat once.
  OkWith({"alt.a", "alt.a"});
  const size_t written = master.size() + 199998 + 7;
  EXPECT_EQ(ReadBytes(File("groups.txt")).size(), written);
  // 199,999 master lines and two more: 200,001, too many.
  OkWith({"alt.b", "alt.b"}, {TooLongMessage()});
  EXPECT_EQ(ReadBytes(File("groups.txt")).size(), written);
}

TEST_F(MergeCommand, AMasterListThatCannotBeReadIsNeverRewritten) {
  Open({NewGroupsScript()}, 1, nullptr);
  std::filesystem::create_directory(File("groups.txt"));
  WriteBytes(File("groups.txt") + "/inside", "x");
  OkWith({"alt.a", "alt.b", "alt.c"});
  EXPECT_TRUE(std::filesystem::is_directory(File("groups.txt")));
  EXPECT_EQ(ReadBytes(File("groups.txt") + "/inside"), "x");
}

}  // namespace
}  // namespace orvandel
