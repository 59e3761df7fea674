// The Define Newsgroup List page's required newsgroup list: its commands, test.txt and its
// start-up load.
#include <optional>
#include <string>

#include "app/groups/ui/define_newsgroups_page.h"
#include "app/io/lines_file.h"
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

void DefineNewsgroupsPage::LoadRequiredList() {
  const std::string path = DataFile("test.txt");
  LinesRead read = ReadLinesFile(path);
  // A file that exists but cannot be opened is kept (the default would be renamed over it),
  // and the list starts empty.
  if (read.status == ReadStatus::kCannotOpen)
    return;
  if (read.status == ReadStatus::kMissing) {
    // The default list, shown also when its file cannot be written (a read-only folder).
    WriteFileReplacing(path, "alt.test");
    requiredList.Append("alt.test");
    return;
  }
  // A file that fails part-way keeps the lines read so far and is never replaced.
  requiredList.AppendMany(std::move(read.lines));
}

void DefineNewsgroupsPage::SaveRequiredList() {
  WriteLinesFile(DataFile("test.txt"), requiredList.Lines());
}

void DefineNewsgroupsPage::AddMatchToRequired() {
  const int selected = matchList.SelectedIndex();
  // The search's closing line is a row of the list but names no group: taken as nothing
  // selected. Known by its place, since a master-list line may read the same; asked first, as
  // once it is shown the list grows no more.
  if (wordSearch.ClosingLineShown() && selected == matchList.Count() - 1)
    return;
  const std::optional<std::string> match = matchList.LineAt(selected);
  if (!match)
    return;
  requiredList.Append(*match);
  SaveRequiredList();
}

void DefineNewsgroupsPage::DeleteSelectedRequired() {
  const int selected = requiredList.SelectedIndex();
  if (selected < 0)
    return;
  requiredList.RemoveAt(selected);
  // The line that took its place; none after the last line.
  requiredList.Select(selected < requiredList.Count() ? selected : -1);
  SaveRequiredList();
}

void DefineNewsgroupsPage::MoveRequiredUp() {
  MoveSelected(requiredList, -1);
  SaveRequiredList();
}

void DefineNewsgroupsPage::MoveRequiredDown() {
  MoveSelected(requiredList, +1);
  SaveRequiredList();
}

void DefineNewsgroupsPage::AddTypedGroup() {
  std::string name = FromTyped(groupField.text());
  if (!name.empty())
    requiredList.Append(std::move(name));
  SaveRequiredList();
}

void DefineNewsgroupsPage::ClearRequiredList() {
  requiredList.Clear();
}

}  // namespace orvandel
