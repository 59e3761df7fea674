// The modal "Update groups" dialog of the new-newsgroup discovery.
//
// The dialog is built anew on each opening (on the stack of "Update NewsGroups"), while its
// Parts (the fields for days, timeout and connections, the new-groups list box, the status label
// and the discovery they drive) are made once with the Define Newsgroup List page: the
// discovery's conversations write the list and the label also while the dialog is closed. The
// dialog places its parts in itself when it is built and gives them back (unparented and hidden)
// when it goes, before its own children are destroyed, so they outlive every opening.
//
// "Ok" is the only way the dialog closes: the close control and Escape do nothing.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "app/base/sinks.h"
#include "app/base/worker.h"
#include "app/groups/ui/discovery.h"
#include "app/widgets/interaction.h"
#include "app/widgets/list_box.h"
#include "app/widgets/sync_label.h"

namespace orvandel {

class UpdateGroupsDialog : public QDialog {
 public:
  // What the dialog shows and runs, kept from one opening to the next.
  class Parts {
   public:
    // `servers` is the server list, one host a line; `master_list` the path of groups.txt;
    // `download_hint` the panel that asks for the master list, hidden once a merge makes one;
    // `history_file` holds the banned list the discovery keeps out.
    // REQUIRES: on the GUI thread; everything given outlives the parts (the window ends the
    // engine's conversations before its controls go).
    Parts(const LineSource& servers, Interaction& interaction, SharedEngine& engine,
          uint16_t nntp_port, std::string master_list, QWidget& download_hint,
          std::string history_file = {});
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    // ---- commands ----
    // "Find groups": empties the new-groups list and starts a run with the three fields; where
    // the system gives the engine no thread, the run ends with a message.
    void StartDiscovery();
    // "Ok": ends the run and merges the names found into groups.txt; `close` closes the dialog
    // at its moment in the merge (before the file is written).
    void MergeFoundGroups(const std::function<void()>& close);

    // ---- controls, placed into each opening ----
    QLineEdit daysField;             // days to go back
    QLineEdit timeoutField;          // server timeout in seconds
    QLineEdit connectionsField;      // how many servers are asked at once
    ListBox newGroupsList;           // the names found, filled by the conversations
    SyncLabel discoveryStatusLabel;  // "Connecting..", progress, "Stoped"

    // The run, its claims on the server list and its conversations. Any thread.
    Discovery discovery;

   private:
    Interaction& interaction_;       // whom the dialog asks (the window's)
    const std::string master_list_;  // path of groups.txt
    QWidget& download_hint_;         // hidden once groups.txt holds a list
  };

  // Builds the dialog over `window` with `parts` and sets the three fields to their defaults.
  // REQUIRES: called on the GUI thread; `window` and `parts` outlive the dialog.
  UpdateGroupsDialog(QWidget& window, Parts& parts);
  ~UpdateGroupsDialog() override;
  UpdateGroupsDialog(const UpdateGroupsDialog&) = delete;
  UpdateGroupsDialog& operator=(const UpdateGroupsDialog&) = delete;

  // The buttons' commands.
  void FindGroups();  // empties the new-groups list box and starts a run
  void Stop();        // ends the run; "Stoped"
  void ClearFound();  // empties the new-groups list box; a running run goes on
  void Ok();          // stops, merges the found names into groups.txt, closes

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Build();
  void Wire();

  Parts& parts_;         // the components the dialog shows
  QLabel title_;         // "Search for new newsgroups"
  QLabel days_label_;    // explains the days field
  QLabel sec_label_;     // explains the timeout field
  QLabel thread_label_;  // explains the connections field
  QLabel found_label_;   // over the new-groups list box
  QPushButton find_groups_, stop_, clear_, ok_;
};

}  // namespace orvandel
