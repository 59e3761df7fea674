// The required newsgroup list: its commands, test.txt and its start-up load.
#include <optional>
#include <string>

#include "app/io/lines_file.h"
#include "app/shell/quorvane.h"
#include "app/widgets/latin1.h"

namespace orvandel {

namespace {

// Swaps the selected line of `list` with its neighbour `step` lines away and selects the moved
// line; nothing changes without a selection or a neighbour.
void MoveSelected(ListBox& list, int step) {
  const int selected = list.SelectedIndex();
  if (selected < 0)
    return;
  const int neighbour = selected + step;
  std::optional<std::string> here = list.LineAt(selected);
  std::optional<std::string> there = list.LineAt(neighbour);
  if (!here || !there)
    return;
  list.SetAt(neighbour, std::move(*here));
  list.SetAt(selected, std::move(*there));
  list.Select(neighbour);
}

}  // namespace

void Quorvane::LoadRequiredList() {
  const std::string path = DataFile("test.txt");
  LinesRead read = ReadLinesFile(path);
  // A file that exists but cannot be opened is kept (the default would be renamed over it),
  // and the list starts empty.
  if (read.status == ReadStatus::kCannotOpen)
    return;
  if (read.status == ReadStatus::kMissing) {
    // The default list, shown also when its file cannot be written (a read-only folder).
    WriteFileReplacing(path, "alt.test");
    list5.Append("alt.test");
    return;
  }
  // A file that fails part-way keeps the lines read so far and is never replaced.
  list5.AppendMany(std::move(read.lines));
}

void Quorvane::save_test() {
  WriteLinesFile(DataFile("test.txt"), list5.Lines());
}

void Quorvane::button2_actionPerformed() {
  const std::optional<std::string> match = list7.LineAt(list7.SelectedIndex());
  if (!match)
    return;
  list5.Append(*match);
  save_test();
}

void Quorvane::button3_actionPerformed() {
  const int selected = list5.SelectedIndex();
  if (selected < 0)
    return;
  list5.RemoveAt(selected);
  // The line that took its place; none after the last line.
  list5.Select(selected < list5.Count() ? selected : -1);
  save_test();
}

void Quorvane::button4_actionPerformed() {
  MoveSelected(list5, -1);
  save_test();
}

void Quorvane::button5_actionPerformed() {
  MoveSelected(list5, +1);
  save_test();
}

void Quorvane::button6_actionPerformed() {
  std::string name = FromTyped(textField2.text());
  if (!name.empty())
    list5.Append(std::move(name));
  save_test();
}

void Quorvane::textField2_actionPerformed() {
  button6_actionPerformed();
}

void Quorvane::button22_actionPerformed() {
  list5.Clear();
}

}  // namespace orvandel
