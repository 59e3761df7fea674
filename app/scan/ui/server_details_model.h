// The Server Details table's model: the scan's ServerDetails as rows and columns for a
// QTableView, filtered and sorted by the pure functions of app/scan/server_details.h, with what
// the scan history says of each server. GUI thread only.
#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/scan/server_details.h"
#include "app/scan/ui/server_details_history.h"

namespace orvandel {

class ServerDetailsModel : public QAbstractTableModel, public ServerDetailsObserver {
 public:
  // The role of a cell's number, what a column of numbers sorts by (a double); none where the
  // cell holds no number.
  static constexpr int kNumberRole = Qt::UserRole;

  // Shows `details` and is told of its changes. REQUIRES: `details` outlives the model.
  explicit ServerDetailsModel(ServerDetails& details);
  ~ServerDetailsModel() override;
  ServerDetailsModel(const ServerDetailsModel&) = delete;
  ServerDetailsModel& operator=(const ServerDetailsModel&) = delete;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  // A column below 0 restores the order of the reports.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  void SetFilter(DetailsFilter filter);
  const DetailsFilter& filter() const { return filter_; }
  const std::vector<DetailsColumn>& columns() const { return columns_; }
  const ServerDetails& details() const { return details_; }

  // The details row shown at table row `row`. REQUIRES: 0 <= row < rowCount().
  size_t DetailsRowAt(int row) const { return shown_[static_cast<size_t>(row)]; }
  // The entries of the rows shown, in the order shown.
  std::vector<std::string> ShownEntries() const;

  // What the history says; kept for the rows still to come.
  void ApplyHistory(std::shared_ptr<const HistoryReading> reading);

  // Told after the rows shown changed (a row came, the filter or a new scan).
  void OnShownChanged(std::function<void()> told) { shown_changed_ = std::move(told); }
  // Told when the wanted newsgroups may have changed (a new scan).
  void OnCleared(std::function<void()> told) { cleared_ = std::move(told); }
  // Told when the scan is over and recorded.
  void OnScanOver(std::function<void()> told) { scan_over_ = std::move(told); }

  // ---- ServerDetailsObserver ----
  void DetailsCleared() override;
  void DetailsRowAdded(size_t index) override;
  void DetailsRowsAdded(size_t first, size_t count) override;
  void DetailsScanOver() override;

 private:
  // Recomputes the rows shown from scratch.
  void Reshow();
  void TellShownChanged() const;

  ServerDetails& details_;              // the scan's rows; the model only writes their history
  std::vector<DetailsColumn> columns_;  // for the scan's wanted newsgroups
  DetailsFilter filter_;                // what is shown
  DetailsSort sort_;                    // in which order
  std::vector<size_t> shown_;           // the details rows shown, in order
  std::shared_ptr<const HistoryReading> history_;  // the last reading; null: none yet
  std::function<void()> shown_changed_;            // see OnShownChanged
  std::function<void()> cleared_;                  // see OnCleared
  std::function<void()> scan_over_;                // see OnScanOver
};

}  // namespace orvandel
