#include "app/groups/ui/required_list_editor.h"

#include <optional>
#include <utility>

#include "app/io/lines_file.h"

namespace orvandel {

RequiredListEditor::RequiredListEditor(ListBox& list, std::string path)
    : list_(list), path_(std::move(path)) {}

void RequiredListEditor::Load() {
  LinesRead read = ReadLinesFile(path_);
  // A file that exists but cannot be opened is kept (the default would be renamed over it),
  // and the list starts empty.
  if (read.status == ReadStatus::kCannotOpen)
    return;
  if (read.status == ReadStatus::kMissing) {
    // The default list, shown also when its file cannot be written (a read-only folder).
    WriteFileReplacing(path_, "alt.test");
    list_.Append("alt.test");
    return;
  }
  // A file that fails part-way keeps the lines read so far and is never replaced.
  list_.AppendMany(std::move(read.lines));
}

void RequiredListEditor::Save() {
  WriteLinesFile(path_, list_.Lines());
}

void RequiredListEditor::Add(std::string group) {
  list_.Append(std::move(group));
  Save();
}

void RequiredListEditor::AddTyped(std::string name) {
  if (!name.empty())
    list_.Append(std::move(name));
  Save();
}

void RequiredListEditor::DeleteSelected() {
  const int selected = list_.SelectedIndex();
  if (selected < 0)
    return;
  list_.RemoveAt(selected);
  // The line that took its place; none after the last line.
  list_.Select(selected < list_.Count() ? selected : -1);
  Save();
}

void RequiredListEditor::MoveSelectedUp() {
  MoveSelected(-1);
  Save();
}

void RequiredListEditor::MoveSelectedDown() {
  MoveSelected(+1);
  Save();
}

void RequiredListEditor::Clear() {
  list_.Clear();
}

void RequiredListEditor::MoveSelected(int step) {
  const int selected = list_.SelectedIndex();
  if (selected < 0)
    return;
  const int neighbour = selected + step;
  std::optional<std::string> here = list_.LineAt(selected);
  std::optional<std::string> there = list_.LineAt(neighbour);
  if (!here || !there)
    return;
  list_.SetAt(neighbour, std::move(*here));
  list_.SetAt(selected, std::move(*there));
  list_.Select(neighbour);
}

}  // namespace orvandel
