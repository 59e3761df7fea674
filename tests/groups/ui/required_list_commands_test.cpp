// The required list's commands in the real window, each checked against test.txt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/groups/ui/define_newsgroups_page.h"
#include "tests/support/gui_test.h"
#include "tests/support/word_search_driver.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using test_support::ReadBytes;
using test_support::WaitUntil;
using test_support::WindowFixture;
using test_support::WriteBytes;

class RequiredList : public ::testing::Test {
 protected:
  DefineNewsgroupsPage& OpenWith(const std::string& test_txt) {
    WriteBytes(f.dir.File("test.txt"), test_txt);
    WriteBytes(f.dir.File("groups.txt"), "alt.a\nalt.b\ncomp.c\n");
    return f.Open().defineNewsgroupsPage;
  }
  std::string Saved() { return ReadBytes(f.dir.File("test.txt")); }

  WindowFixture f;
};

TEST_F(RequiredList, AddGroupAppendsTheSelectedMatchEachTime) {
  DefineNewsgroupsPage& page = OpenWith("x.y\n");
  page.searchField.setText("alt");
  page.searchButton.click();
  ASSERT_TRUE(WaitUntil([&] { return page.matchList.Count() == 3; }));
  // Nothing selected: nothing happens, nothing is saved.
  page.addMatchButton.click();
  EXPECT_EQ(page.requiredList.Lines(), Lines{"x.y"});
  EXPECT_EQ(Saved(), "x.y\n");
  page.matchList.Select(1);
  page.addMatchButton.click();
  page.addMatchButton.click();
  EXPECT_EQ(page.requiredList.Lines(), (Lines{"x.y", "alt.b", "alt.b"}));
  EXPECT_EQ(Saved(), "x.y\r\nalt.b\r\nalt.b\r\n");
}

// The closing line is a row of the match list like any other, but no group: "Add group >" on
// it does nothing, as with no row selected. A master-list line of the same text is a match and
// is added.
TEST_F(RequiredList, AddGroupLeavesTheClosingLineOut) {
  DefineNewsgroupsPage& page = OpenWith("x.y\n");
  WriteBytes(f.dir.File("groups.txt"), "alt.a\nFinished searching.\n");
  struct Case {
    const char* search;
    int rows;  // of the match list, the closing line included
    int selected;
    Lines required;
  };
  const std::vector<Case> cases = {
      {"alt", 2, 1, {"x.y"}},                                  // alt.a, closing line
      {"comp", 1, 0, {"x.y"}},                                 // only the closing line
      {"Finished", 2, 1, {"x.y"}},                             // the master line, closing line
      {"Finished", 2, 0, {"x.y", "Finished searching."}},      // the master line
      {"alt", 2, 0, {"x.y", "Finished searching.", "alt.a"}},  // alt.a
      {"alt", 2, 1, {"x.y", "Finished searching.", "alt.a"}},  // the closing line again
  };
  std::string saved = "x.y\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.search) + " row " + std::to_string(c.selected));
    page.searchField.setText(c.search);
    page.searchButton.click();
    ASSERT_TRUE(WaitUntil([&] { return page.matchList.Count() == c.rows; }));
    page.matchList.Select(c.selected);
    ASSERT_EQ(page.matchList.SelectedIndex(), c.selected);
    const bool adds = c.required.size() > page.requiredList.Lines().size();
    page.addMatchButton.click();
    EXPECT_EQ(page.requiredList.Lines(), c.required);
    if (adds) {
      saved.clear();
      for (const auto& line : c.required)
        saved += line + "\r\n";
    }
    // Refused like a click with nothing selected: test.txt is not written.
    EXPECT_EQ(Saved(), saved);
  }
}

TEST_F(RequiredList, DelSelectsTheLineThatTookItsPlace) {
  DefineNewsgroupsPage& page = OpenWith("a\rb\rc\r");
  page.requiredList.Select(1);
  page.deleteRequiredButton.click();
  EXPECT_EQ(page.requiredList.Lines(), (Lines{"a", "c"}));
  EXPECT_EQ(page.requiredList.SelectedIndex(), 1);
  EXPECT_EQ(Saved(), "a\r\nc\r\n");
  page.deleteRequiredButton.click();  // the last line: nothing is selected afterwards
  EXPECT_EQ(page.requiredList.Lines(), Lines{"a"});
  EXPECT_EQ(page.requiredList.SelectedIndex(), -1);
  page.deleteRequiredButton.click();  // no selection: nothing happens
  EXPECT_EQ(page.requiredList.Lines(), Lines{"a"});
  EXPECT_EQ(Saved(), "a\r\n");
}

TEST_F(RequiredList, UpAndDownSwapWithTheNeighbourAndFollowTheLine) {
  DefineNewsgroupsPage& page = OpenWith("a\nb\nc");
  struct Step {
    QPushButton* button;
    Lines lines;
    int selected;
  };
  page.requiredList.Select(1);
  const std::vector<Step> steps = {
      {&page.moveUpButton, {"b", "a", "c"}, 0},    // up
      {&page.moveUpButton, {"b", "a", "c"}, 0},    // up on the first line: no change
      {&page.moveDownButton, {"a", "b", "c"}, 1},  // down
      {&page.moveDownButton, {"a", "c", "b"}, 2},  // down
      {&page.moveDownButton, {"a", "c", "b"}, 2},  // down on the last line: no change
  };
  for (const auto& step : steps) {
    step.button->click();
    EXPECT_EQ(page.requiredList.Lines(), step.lines);
    EXPECT_EQ(page.requiredList.SelectedIndex(), step.selected);
    std::string saved;
    for (const auto& line : step.lines)
      saved += line + "\r\n";
    EXPECT_EQ(Saved(), saved);
  }
  page.requiredList.Select(-1);
  page.moveUpButton.click();
  page.moveDownButton.click();
  EXPECT_EQ(page.requiredList.Lines(), (Lines{"a", "c", "b"}));
}

TEST_F(RequiredList, SubmitAndEnterAddTheTypedTextAsItIs) {
  DefineNewsgroupsPage& page = OpenWith("a\n");
  page.groupField.setText("");
  page.submitGroupButton.click();
  EXPECT_EQ(page.requiredList.Lines(), Lines{"a"});
  page.groupField.setText("  ");
  page.submitGroupButton.click();
  page.groupField.setText(QString::fromLatin1("fr.\xe9t\xe9"));
  emit page.groupField.returnPressed();
  EXPECT_EQ(page.requiredList.Lines(), (Lines{"a", "  ", "fr.\xe9t\xe9"}));
  EXPECT_EQ(page.groupField.text(), QString::fromLatin1("fr.\xe9t\xe9"));
  EXPECT_EQ(Saved(), "a\r\n  \r\nfr.\xe9t\xe9\r\n");
}

TEST_F(RequiredList, ClearAllIsNotSavedUntilTheNextSavingCommand) {
  DefineNewsgroupsPage& page = OpenWith("a\nb\n");
  page.clearRequiredButton.click();
  EXPECT_EQ(page.requiredList.Count(), 0);
  EXPECT_EQ(Saved(), "a\nb\n");
  // The next start brings the old list back.
  f.window.reset();
  DefineNewsgroupsPage& again = f.Open().defineNewsgroupsPage;
  EXPECT_EQ(again.requiredList.Lines(), (Lines{"a", "b"}));
  again.clearRequiredButton.click();
  again.groupField.setText("one");
  again.submitGroupButton.click();
  EXPECT_EQ(Saved(), "one\r\n");
}

}  // namespace
}  // namespace orvandel
