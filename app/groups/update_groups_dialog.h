// The modal "Update groups" dialog of the new-newsgroup discovery.
//
// The dialog is built anew on each opening (on the stack of "Update NewsGroups"), while its
// fields days, sec and thread, the new-groups list box and the status label are the main
// window's own, created once with it. The dialog places them in itself when it is built and gives
// them back (unparented and hidden) when it goes, before its own children are destroyed, so they
// outlive every opening.
//
// "Ok" is the only way the dialog closes: the close control and Escape do nothing.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace orvandel {

class Quorvane;

class UpdateGroupsDialog : public QDialog {
 public:
  // Builds the dialog over `window` and sets the three fields to their defaults.
  // REQUIRES: called on the GUI thread; `window` outlives the dialog.
  explicit UpdateGroupsDialog(Quorvane& window);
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

  Quorvane& window_;     // whose components the dialog shows
  QLabel title_;         // "Search for new newsgroups"
  QLabel days_label_;    // explains days
  QLabel sec_label_;     // explains sec
  QLabel thread_label_;  // explains thread
  QLabel found_label_;   // over the new-groups list box
  QPushButton find_groups_, stop_, clear_, ok_;
};

}  // namespace orvandel
