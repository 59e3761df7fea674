// The required newsgroup list's editing: the lines of the required list box, its commands and
// the file that keeps them (test.txt on the Define Newsgroup List page). Every command but
// "Clear all" saves the list at once; the page owns the editor and wires its buttons to it.
#pragma once

#include <string>

#include "app/widgets/list_box.h"

namespace orvandel {

class RequiredListEditor {
 public:
  // Edits `list`, whose lines are kept in the file at `path`.
  // REQUIRES: on the GUI thread, as every command; `list` outlives the editor.
  RequiredListEditor(ListBox& list, std::string path);
  RequiredListEditor(const RequiredListEditor&) = delete;
  RequiredListEditor& operator=(const RequiredListEditor&) = delete;

  // Start-up: appends the file's lines; a missing file is written with the default list, which
  // shows also when it cannot be written.
  void Load();
  // Writes the list's lines to the file; a failure is ignored, since nobody asked for this write.
  void Save();

  void Add(std::string group);      // appends `group`
  void AddTyped(std::string name);  // appends `name` unless empty; saves either way
  void DeleteSelected();            // the line after takes the selection
  void MoveSelectedUp();            // nothing moves without a selection or a line above
  void MoveSelectedDown();          // nothing moves without a selection or a line below
  void Clear();                     // saved only by the next saving command

 private:
  // Swaps the selected line with its neighbour `step` lines away and selects the moved line.
  void MoveSelected(int step);

  ListBox& list_;           // the required list box
  const std::string path_;  // the file that keeps the list
};

}  // namespace orvandel
