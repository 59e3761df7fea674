// The required list's editor over a list box and its file, without the window: what each
// command leaves in the list, its selection and the file.
#include "app/groups/ui/required_list_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace orvandel {
namespace {

using Lines = std::vector<std::string>;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

struct EditorFixture {
  EditorFixture() : editor(list, dir.File("test.txt")) {}
  std::string Saved() const { return ReadBytes(dir.File("test.txt")); }

  TempDir dir;
  ListBox list;
  RequiredListEditor editor;
};

TEST(RequiredListEditor, EachCommandLeavesTheListItsSelectionAndTheFileSo) {
  struct Case {
    const char* name;
    int selected;  // before the command; -1 for none
    std::function<void(RequiredListEditor&)> command;
    Lines lines;
    int selected_after;
    const char* saved;  // nullptr: the file is not written
  };
  const std::vector<Case> cases = {
      {"add",
       -1,
       [](RequiredListEditor& e) { e.Add("d.d"); },
       {"a.a", "b.b", "c.c", "d.d"},
       -1,
       "a.a\r\nb.b\r\nc.c\r\nd.d\r\n"},
      {"add typed",
       1,
       [](RequiredListEditor& e) { e.AddTyped("d.d"); },
       {"a.a", "b.b", "c.c", "d.d"},
       1,
       "a.a\r\nb.b\r\nc.c\r\nd.d\r\n"},
      {"add typed empty",
       1,
       [](RequiredListEditor& e) { e.AddTyped(""); },
       {"a.a", "b.b", "c.c"},
       1,
       "a.a\r\nb.b\r\nc.c\r\n"},
      {"delete middle",
       1,
       [](RequiredListEditor& e) { e.DeleteSelected(); },
       {"a.a", "c.c"},
       1,
       "a.a\r\nc.c\r\n"},
      {"delete last",
       2,
       [](RequiredListEditor& e) { e.DeleteSelected(); },
       {"a.a", "b.b"},
       -1,
       "a.a\r\nb.b\r\n"},
      {"delete nothing selected",
       -1,
       [](RequiredListEditor& e) { e.DeleteSelected(); },
       {"a.a", "b.b", "c.c"},
       -1,
       nullptr},
      {"up",
       1,
       [](RequiredListEditor& e) { e.MoveSelectedUp(); },
       {"b.b", "a.a", "c.c"},
       0,
       "b.b\r\na.a\r\nc.c\r\n"},
      {"up at the top",
       0,
       [](RequiredListEditor& e) { e.MoveSelectedUp(); },
       {"a.a", "b.b", "c.c"},
       0,
       "a.a\r\nb.b\r\nc.c\r\n"},
      {"down",
       1,
       [](RequiredListEditor& e) { e.MoveSelectedDown(); },
       {"a.a", "c.c", "b.b"},
       2,
       "a.a\r\nc.c\r\nb.b\r\n"},
      {"down at the bottom",
       2,
       [](RequiredListEditor& e) { e.MoveSelectedDown(); },
       {"a.a", "b.b", "c.c"},
       2,
       "a.a\r\nb.b\r\nc.c\r\n"},
      {"clear", 1, [](RequiredListEditor& e) { e.Clear(); }, {}, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorFixture f;
    f.list.Replace({"a.a", "b.b", "c.c"});
    f.list.Select(c.selected);
    c.command(f.editor);
    EXPECT_EQ(f.list.Lines(), c.lines);
    EXPECT_EQ(f.list.SelectedIndex(), c.selected_after);
    if (c.saved)
      EXPECT_EQ(f.Saved(), c.saved);
    else
      EXPECT_FALSE(std::filesystem::exists(f.dir.File("test.txt")));
  }
}

TEST(RequiredListEditor, LoadAppendsTheFilesLinesOrWritesAndShowsTheDefault) {
  {
    EditorFixture f;
    WriteBytes(f.dir.File("test.txt"), "x.y\r\nz.w\n");
    f.editor.Load();
    EXPECT_EQ(f.list.Lines(), (Lines{"x.y", "z.w"}));
  }
  {
    EditorFixture f;
    f.editor.Load();
    EXPECT_EQ(f.list.Lines(), Lines{"alt.test"});
    EXPECT_EQ(f.Saved(), "alt.test");
  }
}

}  // namespace
}  // namespace orvandel
