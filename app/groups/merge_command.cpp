// "Ok" of the Update groups dialog: ends the run and merges the found names into groups.txt.
#include <vector>

#include "app/groups/master_list_merge.h"
#include "app/groups/update_groups_dialog.h"
#include "app/io/lines_file.h"
#include "app/shell/quorvane.h"

namespace orvandel {

void UpdateGroupsDialog::Ok() {
  window_.discovery.Stop();
  ListBox& found_box = window_.groups;
  if (found_box.Count() == 0) {
    accept();
    return;
  }
  // One step with respect to the workers: what is appended after this is not merged.
  std::vector<std::string> found = found_box.TakeAll();

  found_box.Append("Sorting..");
  std::vector<std::string> sorted = SortByCharacterOrder(std::move(found));
  found_box.Append("Combining list..");
  const std::string path = window_.DataFile("groups.txt");
  MergeResult result = MergeWithMasterList(path, std::move(sorted));
  if (result.status != MergeStatus::kMerged) {
    // Too long, or a master list that could not be read whole: groups.txt stays as it is.
    accept();
    found_box.Clear();
    return;
  }
  found_box.Append("saving.");
  accept();
  // A failed write leaves the old file whole; the merge reports nothing.
  WriteFileReplacing(path, MasterListBytes(result.merged));
  if (result.merged.size() >= 3)
    window_.panel7.setVisible(false);
  found_box.Clear();
}

}  // namespace orvandel
