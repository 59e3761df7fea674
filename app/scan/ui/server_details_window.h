// The Server Details window: the last scan's servers in a table that sorts by any column, a
// filter that filters as it is typed, "answered only", "posting" and "no login", and "groups to
// find" (a least article count per wanted newsgroup) that leaves the matched servers, which can be
// saved as a server list file. The scan history's columns are read off the GUI thread when the
// window opens and after each scan; "Ban" and "Unban" change the banned list of the history.
// GUI thread only.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scan/server_details.h"
#include "app/scan/ui/server_details_history.h"
#include "app/scan/ui/server_details_model.h"
#include "app/widgets/interaction.h"

namespace orvandel {

class ServerDetailsWindow : public QWidget {
 public:
  // A window over `details`, whose history is the file `history_path`; saves open in `data_dir`.
  // REQUIRES: on the GUI thread; `details` and `interaction` outlive the window.
  ServerDetailsWindow(ServerDetails& details, Interaction& interaction, std::string data_dir,
                      std::string history_path);
  ServerDetailsWindow(const ServerDetailsWindow&) = delete;
  ServerDetailsWindow& operator=(const ServerDetailsWindow&) = delete;

  // ---- commands ----
  void Open();                // reads the history and shows the window in front
  void SaveMatchedServers();  // "Save matched servers...": the rows shown, one entry a line
  void BanSelected();         // "Ban": the selected servers go on the banned list
  void UnbanSelected();       // "Unban": they come off it
  void ReadHistory();         // the history's columns read anew, off the GUI thread
  // Each column as wide as its cells, but a long text (a banner, the capabilities) no wider than
  // kWidestColumn: its cell's tooltip shows it whole.
  void FitColumns();
  static constexpr int kWidestColumn = 260;

  // Whether a reading of the history (or a change of the banned list) runs or waits to be shown.
  bool ReadingHistory() const { return reader_.Busy(); }

  ServerDetailsModel model;  // first: the controls show it

  // ---- controls, in the order they are built ----
  QLabel filterCaption;
  QLineEdit filterField;
  QCheckBox answeredOnlyBox;
  QCheckBox postingBox;
  QCheckBox noLoginBox;
  QLabel sortCaption;
  QComboBox sortColumnBox;  // "order of the reports", then each column
  QCheckBox descendingBox;
  QLabel groupsCaption;
  QWidget groupsPanel;  // a caption and a least count per wanted newsgroup
  std::vector<std::unique_ptr<QLabel>> minimumCountCaptions;  // inside groupsPanel
  std::vector<std::unique_ptr<QSpinBox>> minimumCountFields;  // inside groupsPanel, in order
  QTableView detailsTable;
  QLabel matchedLabel;  // how many servers are shown of how many
  QPushButton saveMatchedButton;
  QPushButton banButton;
  QPushButton unbanButton;
  QLabel statusLabel;  // what the last command did, or why the history is missing

 private:
  void Build();
  void Wire();
  void NameForReaders();
  // One caption and count per wanted newsgroup of the scan.
  void BuildGroupFields();
  // The filter as the controls set it.
  void UpdateFilter();
  void UpdateMatchedLabel();
  // The sort controls as the header's indicator says.
  void ShowSortIndicator(int column, Qt::SortOrder order);
  void SortAsChosen();
  void FillSortColumns();
  // Bans (`ban`) or unbans the selected servers, off the GUI thread.
  void ChangeBans(bool ban);
  void ShowHistory(HistoryReading reading);

  Interaction& interaction_;        // whom the window asks
  const std::string data_dir_;      // where saves open
  const std::string history_path_;  // the scan history's file
  std::string history_error_said_;  // the history's last failure shown; empty: none
  HistoryReader reader_;            // last: goes first, while the model exists
};

}  // namespace orvandel
