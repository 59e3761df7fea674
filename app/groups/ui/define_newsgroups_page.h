// The Define Newsgroup List page: the word search over the master list (groups.txt), the
// required newsgroup list (kept in test.txt by its RequiredListEditor), the hint to download the
// master list when it is missing, and the Update groups dialog that finds new newsgroups on the
// servers and merges them into the master list.
//
// Controls are touched on the GUI thread only; the word search's worker writes the match list,
// the discovery's conversations (on the engine's loops) the dialog's new-groups list and status
// label, through the lists' LineSinks and the label's StatusSink.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <string>

#include "app/base/settings.h"
#include "app/base/sinks.h"
#include "app/base/worker.h"
#include "app/groups/ui/required_list_editor.h"
#include "app/groups/ui/update_groups_dialog.h"
#include "app/groups/ui/word_search.h"
#include "app/widgets/interaction.h"
#include "app/widgets/list_box.h"

namespace orvandel {

class DefineNewsgroupsPage : public QWidget {
 public:
  // Builds the page's controls in their places; the window places the page itself. `servers`
  // is the server list, one host a line, which the discovery asks on `nntp_port`.
  // REQUIRES: on the GUI thread; `interaction`, `workers`, `engine` and `servers` outlive the page.
  DefineNewsgroupsPage(Interaction& interaction, WorkerSet& workers, SharedEngine& engine,
                       const LineSource& servers, uint16_t nntp_port, std::string data_dir,
                       Settings settings);
  DefineNewsgroupsPage(const DefineNewsgroupsPage&) = delete;
  DefineNewsgroupsPage& operator=(const DefineNewsgroupsPage&) = delete;

  // ---- commands ----
  void StartWordSearch();         // "Search", Enter in the search field
  void StopWordSearch();          // "Stop"
  void DownloadGroupList();       // "Download Group.zip": hides the hint once the address opens
  void AddMatchToRequired();      // "Add group >": the selected match, never the closing line
  void DeleteSelectedRequired();  // "Del", the Delete key in the required list box
  void MoveRequiredUp();          // "up"
  void MoveRequiredDown();        // "Down"
  void AddTypedGroup();           // "Submit", Enter in the group field
  void ClearRequiredList();       // "Clear all": saved only by the next saving command
  // "Update NewsGroups": the modal Update groups dialog, once there are servers to ask.
  void OpenUpdateGroupsDialog();
  // test.txt follows the required list's changes; a failure is ignored, since nobody asked for
  // this write.
  void SaveRequiredList();
  // Start-up: shows the download hint when groups.txt does not open as a file; loads test.txt
  // (written with the default list when missing).
  void CheckMasterList();
  void LoadRequiredList();

 private:
  // Before the list boxes that show them: the matches, which the word search fills, and the
  // required newsgroups.
  ListLines match_lines_;
  ListLines required_lines_;

 public:
  // The wanted newsgroups, as the scan reads them. Any thread.
  const LineSource& requiredLines() const { return required_lines_; }

  // ---- controls, in the order they are built ----
  QLabel titleLabel;
  QLabel searchCaption;
  QLineEdit searchField;
  QPushButton searchButton;
  QLabel groupFieldCaption;
  QLineEdit groupField;
  QPushButton submitGroupButton;
  QLabel matchListCaption;
  QLabel requiredListCaption;
  QWidget downloadHintPanel;  // over the match list while groups.txt is missing
  QLabel hintSearchLabel;
  QLabel hintDownloadLabel;
  QPushButton downloadGroupListButton;
  QLabel hintUnzipLabel;
  QLabel hintFolderLabel;
  ListBox matchList{match_lines_};
  ListBox requiredList{required_lines_};
  QPushButton updateGroupsButton;
  QPushButton stopSearchButton;
  QPushButton addMatchButton;
  QPushButton deleteRequiredButton;
  QPushButton moveUpButton;
  QPushButton moveDownButton;
  QPushButton clearRequiredButton;

  // The newest word search, which fills matchList. Any thread.
  WordSearch wordSearch;
  // The Update groups dialog's fields, new-groups list, status label and discovery, kept from
  // one opening to the next.
  UpdateGroupsDialog::Parts updateGroups;

 private:
  void Build();
  void Wire();
  // What a reader is told of each control: the captions name the controls under them, and the
  // buttons that read alike elsewhere say what they act on.
  void NameForReaders();
  std::string DataFile(const std::string& name) const;
  // Any thread: a search has found the master list, so the download hint hides (on the GUI
  // thread) and the matches show. Only hidden here: a master list that goes away again while
  // the program runs does not bring the hint back.
  void HideDownloadHintSoon();

  RequiredListEditor required_;  // edits requiredList and keeps it in test.txt
  Interaction& interaction_;     // whom the page asks
  const LineSource& servers_;    // the server list "Update NewsGroups" needs filled
  const std::string data_dir_;   // folder of groups.txt and test.txt
  const Settings settings_;      // the address of the master list's archive
};

}  // namespace orvandel
