// The required list's commands in the real window, each checked against test.txt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gui_test.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using testing::ReadBytes;
using testing::WaitUntil;
using testing::WindowFixture;
using testing::WriteBytes;

// Each test gets its own folder and window through the fixture. The commands act on list5, and
// Saved shows what reached the disk.
class RequiredList : public ::testing::Test {
 protected:
  // Both files must exist before the window opens, since the required list is loaded at start.
  Quorvane& OpenWith(const std::string& test_txt) {
    WriteBytes(f.dir.File("test.txt"), test_txt);
    WriteBytes(f.dir.File("groups.txt"), "alt.a\nalt.b\ncomp.c\n");
    return f.Open();
  }
  // Returns the raw bytes, so the checks cover line ends as well as names.
  std::string Saved() { return ReadBytes(f.dir.File("test.txt")); }

  WindowFixture f;
};

TEST_F(RequiredList, AddGroupAppendsTheSelectedMatchEachTime) {
  Quorvane& w = OpenWith("x.y\n");
  w.textField1.setText("alt");
  w.button15.click();
  // Two matches and the closing line make three; that line comes last, so the search is over and
  // index 1 is alt.b.
  ASSERT_TRUE(WaitUntil([&] { return w.list7.Count() == 3; }));
  // Nothing selected: nothing happens, nothing is saved.
  w.button2.click();
  EXPECT_EQ(w.list5.Lines(), Lines{"x.y"});
  // The bare LF shows that no save took place, as saving writes CR LF.
  EXPECT_EQ(Saved(), "x.y\n");
  w.list7.Select(1);
  // The selection in list7 survives the click, so the second one adds alt.b again.
  w.button2.click();
  w.button2.click();
  EXPECT_EQ(w.list5.Lines(), (Lines{"x.y", "alt.b", "alt.b"}));
  EXPECT_EQ(Saved(), "x.y\r\nalt.b\r\nalt.b\r\n");
}

TEST_F(RequiredList, DelSelectsTheLineThatTookItsPlace) {
  Quorvane& w = OpenWith("a\rb\rc\r");
  w.list5.Select(1);
  w.button3.click();
  EXPECT_EQ(w.list5.Lines(), (Lines{"a", "c"}));
  // "c" has moved up to index 1 and is selected, so the next click deletes it without a new
  // Select.
  EXPECT_EQ(w.list5.SelectedIndex(), 1);
  EXPECT_EQ(Saved(), "a\r\nc\r\n");
  w.button3.click();  // the last line: nothing is selected afterwards
  EXPECT_EQ(w.list5.Lines(), Lines{"a"});
  EXPECT_EQ(w.list5.SelectedIndex(), -1);
  w.button3.click();  // no selection: nothing happens
  EXPECT_EQ(w.list5.Lines(), Lines{"a"});
  EXPECT_EQ(Saved(), "a\r\n");
}

TEST_F(RequiredList, UpAndDownSwapWithTheNeighbourAndFollowTheLine) {
  Quorvane& w = OpenWith("a\nb\nc");
  struct Step {
    QPushButton* button;
    Lines lines;
    int selected;
  };
  w.list5.Select(1);
  const std::vector<Step> steps = {
      {&w.button4, {"b", "a", "c"}, 0},  // up
      {&w.button4, {"b", "a", "c"}, 0},  // up on the first line: no change
      {&w.button5, {"a", "b", "c"}, 1},  // down
      {&w.button5, {"a", "c", "b"}, 2},  // down
      {&w.button5, {"a", "c", "b"}, 2},  // down on the last line: no change
  };
  // The steps build on each other: the selection stays on "b" as it moves, so each click starts
  // from the state the previous one left.
  for (const auto& step : steps) {
    step.button->click();
    EXPECT_EQ(w.list5.Lines(), step.lines);
    EXPECT_EQ(w.list5.SelectedIndex(), step.selected);
    std::string saved;
    for (const auto& line : step.lines)
      saved += line + "\r\n";
    EXPECT_EQ(Saved(), saved);
  }
  // With no line selected, both buttons must leave the order alone.
  w.list5.Select(-1);
  w.button4.click();
  w.button5.click();
  EXPECT_EQ(w.list5.Lines(), (Lines{"a", "c", "b"}));
}

TEST_F(RequiredList, SubmitAndEnterAddTheTypedTextAsItIs) {
  Quorvane& w = OpenWith("a\n");
  w.textField2.setText("");
  w.button6.click();
  EXPECT_EQ(w.list5.Lines(), Lines{"a"});
  // Only empty text is refused; blanks are neither trimmed nor skipped.
  w.textField2.setText("  ");
  w.button6.click();
  w.textField2.setText(QString::fromLatin1("fr.\xe9t\xe9"));
  emit w.textField2.returnPressed();
  // The é typed as a Unicode character is held and saved as the single byte 0xE9, not as two UTF-8
  // bytes. The text field keeps its text after adding.
  EXPECT_EQ(w.list5.Lines(), (Lines{"a", "  ", "fr.\xe9t\xe9"}));
  EXPECT_EQ(w.textField2.text(), QString::fromLatin1("fr.\xe9t\xe9"));
  EXPECT_EQ(Saved(), "a\r\n  \r\nfr.\xe9t\xe9\r\n");
}

TEST_F(RequiredList, ClearAllIsNotSavedUntilTheNextSavingCommand) {
  Quorvane& w = OpenWith("a\nb\n");
  w.button22.click();
  EXPECT_EQ(w.list5.Count(), 0);
  EXPECT_EQ(Saved(), "a\nb\n");
  // The next start brings the old list back.
  f.window.reset();
  // The first window is gone after the reset, so `w` must not be used from here on. The folder
  // belongs to the fixture and remains, so the new window loads the same test.txt.
  Quorvane& again = f.Open();
  EXPECT_EQ(again.list5.Lines(), (Lines{"a", "b"}));
  again.button22.click();
  again.textField2.setText("one");
  again.button6.click();
  // Submit saves the whole list as it now stands, so the earlier clearing reaches the file with it
  // and "a" and "b" are gone.
  EXPECT_EQ(Saved(), "one\r\n");
}

}  // namespace
}  // namespace orvandel
