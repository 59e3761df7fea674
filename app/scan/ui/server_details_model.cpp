/*
 * Presents the server details as a flat Qt table that can be filtered and sorted. The list of
 * shown rows holds indexes into the details' rows in display order, and every cell is looked up
 * through it. New rows are inserted one by one or as a block, a new filter, order or history
 * rebuilds the list through Reshow, and clearing the details resets the model. The details drive
 * this as their observer, so they must outlive the model, which unregisters itself when destroyed.
 */
#include "app/scan/ui/server_details_model.h"

#include <QBrush>
#include <QColor>
#include <QString>

#include <algorithm>
#include <utility>

namespace orvandel {

ServerDetailsModel::ServerDetailsModel(ServerDetails& details)
    : details_(details), columns_(DetailsColumns(details.groups())) {
  // Needs the columns, and comes before registering as observer, so that rows already present are
  // shown without a notification.
  shown_ = ShownRows(details_.rows(), columns_, filter_, sort_);
  details_.SetObserver(this);
}

ServerDetailsModel::~ServerDetailsModel() {
  details_.SetObserver(nullptr);
}

int ServerDetailsModel::rowCount(const QModelIndex& parent) const {
  // Qt asks for the children of cells too; a flat table has to answer zero for them.
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ServerDetailsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ServerDetailsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
    return {};
  const ServerDetailsRow& row = details_.rows()[DetailsRowAt(index.row())];
  const DetailsCell cell = CellOf(row, columns_[static_cast<size_t>(index.column())]);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return QString::fromStdString(cell.text);
    case Qt::TextAlignmentRole:
      return cell.number ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case kNumberRole:
      return cell.number ? QVariant(*cell.number) : QVariant();
    case Qt::ForegroundRole:
      // Dark red reads on the table's white and on its selection's highlight alike.
      return cell.warning ? QVariant(QBrush(QColor(160, 0, 0))) : QVariant();
    default:
      return {};
  }
}

QVariant ServerDetailsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Row headers go to the base class, which numbers them.
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return QString::fromStdString(columns_[static_cast<size_t>(section)].title);
  return {};
}

void ServerDetailsModel::sort(int column, Qt::SortOrder order) {
  DetailsSort sort;
  // Qt passes -1 for no sort column; the column then stays unset and rows keep the order of the
  // reports.
  if (column >= 0)
    sort.column = static_cast<size_t>(column);
  sort.descending = order == Qt::DescendingOrder;
  if (sort.column == sort_.column && sort.descending == sort_.descending)
    return;
  sort_ = sort;
  Reshow();
}

void ServerDetailsModel::SetFilter(DetailsFilter filter) {
  filter_ = std::move(filter);
  Reshow();
}

std::vector<std::string> ServerDetailsModel::ShownEntries() const {
  std::vector<std::string> entries;
  for (size_t k : shown_)
    entries.push_back(details_.rows()[k].entry);
  return entries;
}

void ServerDetailsModel::ApplyHistory(std::shared_ptr<const HistoryReading> reading) {
  // Kept so that rows added later get their history from the same reading. It must not be null, as
  // it is dereferenced for each row.
  history_ = std::move(reading);
  for (size_t k = 0; k < details_.rows().size(); ++k) {
    auto [history, banned] = HistoryOfRow(*history_, details_.rows()[k].entry);
    details_.SetHistory(k, std::move(history), banned);
  }
  // The history's cells may now pass the filter or change the order.
  Reshow();
}

void ServerDetailsModel::DetailsCleared() {
  // The columns depend on the wanted groups, so their number may change; only a full reset lets
  // views drop everything they remember.
  beginResetModel();
  columns_ = DetailsColumns(details_.groups());
  // One minimum per group: going from two groups to three keeps the first two minimums and gives
  // the third 0.
  filter_.minimum_counts.resize(details_.groups().size(), 0);
  // A sort column that no longer exists, such as column 9 when 8 columns are left, falls back to
  // the order of the reports.
  if (sort_.column && *sort_.column >= columns_.size())
    sort_ = {};
  shown_.clear();
  endResetModel();
  if (cleared_)
    cleared_();
  TellShownChanged();
}

void ServerDetailsModel::DetailsRowAdded(size_t index) {
  DetailsRowsAdded(index, 1);
}

void ServerDetailsModel::DetailsRowsAdded(size_t first, size_t count) {
  std::vector<size_t> passing;
  for (size_t index = first; index < first + count; ++index) {
    // The history goes in before the filter is tried, because the filter may depend on it.
    if (history_) {
      auto [history, banned] = HistoryOfRow(*history_, details_.rows()[index].entry);
      details_.SetHistory(index, std::move(history), banned);
    }
    if (PassesFilter(details_.rows()[index], filter_, columns_))
      passing.push_back(index);
  }
  // An insertion of no rows would give Qt a last row before the first, so nothing is announced.
  if (passing.empty())
    return;
  if (!sort_.column || *sort_.column >= columns_.size()) {
    // In the order of the reports the rows come in together, after every other.
    const int row = static_cast<int>(shown_.size());
    // Qt wants the last row inclusive: three rows added to five shown ones are rows 5 to 7.
    beginInsertRows(QModelIndex(), row, row + static_cast<int>(passing.size()) - 1);
    shown_.insert(shown_.end(), passing.begin(), passing.end());
    endInsertRows();
  } else {
    // Every other row keeps its place: each row comes in where it sorts.
    for (size_t index : passing) {
      // Found anew for each row, since every insertion shifts the places after it.
      const size_t at = InsertionPoint(details_.rows(), columns_, sort_, shown_, index);
      const int row = static_cast<int>(at);
      beginInsertRows(QModelIndex(), row, row);
      shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(at), index);
      endInsertRows();
    }
  }
  TellShownChanged();
}

void ServerDetailsModel::DetailsScanOver() {
  if (scan_over_)
    scan_over_();
}

void ServerDetailsModel::Reshow() {
  emit layoutAboutToBeChanged();
  const QModelIndexList before = persistentIndexList();
  std::vector<size_t> rows_before;
  // Translated into detail rows while the old list still stands; the view's row numbers lose their
  // meaning once it is replaced.
  for (const QModelIndex& at : before)
    rows_before.push_back(DetailsRowAt(at.row()));
  shown_ = ShownRows(details_.rows(), columns_, filter_, sort_);
  // The selection and the current row follow their servers, or go where these are not shown.
  std::vector<int> place(details_.rows().size(), -1);
  // The inverse of the shown list: if it holds 4 and 1, place[4] is 0, place[1] is 1 and the
  // hidden rows stay -1.
  for (size_t row = 0; row < shown_.size(); ++row)
    place[shown_[row]] = static_cast<int>(row);
  QModelIndexList after;
  for (qsizetype k = 0; k < before.size(); ++k) {
    // A hidden row yields an invalid index, which keeps both lists the same length, as
    // changePersistentIndexList pairs them by position.
    const int row = place[rows_before[static_cast<size_t>(k)]];
    after.push_back(row < 0 ? QModelIndex() : index(row, before[k].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged();
  TellShownChanged();
}

void ServerDetailsModel::TellShownChanged() const {
  if (shown_changed_)
    shown_changed_();
}

}  // namespace orvandel
