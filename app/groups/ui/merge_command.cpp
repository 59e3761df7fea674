// "Ok" of the Update groups dialog: ends the run and merges the found names into groups.txt.
#include <cctype>
#include <string>
#include <vector>

#include "app/groups/master_list_merge.h"
#include "app/groups/ui/update_groups_dialog.h"
#include "app/io/lines_file.h"

namespace orvandel {

namespace {

// `clause` as a message box's sentence: a capital first letter and a full stop.
std::string AsSentence(std::string clause) {
  if (!clause.empty())
    clause[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(clause[0])));
  return clause + ".";
}

}  // namespace

void UpdateGroupsDialog::Parts::MergeFoundGroups(const std::function<void()>& close) {
  discovery.Stop();
  if (newGroupsList.Count() == 0) {
    close();
    return;
  }
  // One step with respect to the conversations: what is appended after this is not merged.
  std::vector<std::string> found = newGroupsList.TakeAll();

  newGroupsList.Append("Sorting..");
  std::vector<std::string> sorted = SortByCharacterOrder(std::move(found));
  newGroupsList.Append("Combining list..");
  MergeResult result = MergeWithMasterList(master_list_, std::move(sorted));
  if (result.status != MergeStatus::kMerged) {
    // Too long, or a master list that could not be read whole: groups.txt stays as it is.
    close();
    newGroupsList.Clear();
    // The names found are gone with the list, so the user is told why the file did not change.
    if (result.status == MergeStatus::kTooManyLines)
      interaction_.ShowMessage(AsSentence(TooManyMergedLinesText(master_list_)));
    return;
  }
  newGroupsList.Append("saving.");
  close();
  // A failed write leaves the old file whole; the merge reports nothing.
  WriteFileReplacing(master_list_, MasterListBytes(result.merged));
  if (result.merged.size() >= 3)
    download_hint_.setVisible(false);
  newGroupsList.Clear();
}

}  // namespace orvandel
