#include "app/scan/ui/server_details_window.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <climits>
#include <set>
#include <utility>

#include "app/history/now_seconds.h"
#include "app/history/server_key.h"
#include "app/io/lines_file.h"

namespace orvandel {

namespace {

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ServerDetailsWindow::ServerDetailsWindow(ServerDetails& details, Interaction& interaction,
                                         std::string data_dir, std::string history_path)
    : model(details),
      interaction_(interaction),
      data_dir_(std::move(data_dir)),
      history_path_(std::move(history_path)),
      reader_([this](HistoryReading reading) { ShowHistory(std::move(reading)); }) {
  Build();
  Wire();
}

void ServerDetailsWindow::Build() {
  setWindowTitle("Server Details");
  resize(980, 560);
  auto* layout = new QVBoxLayout(this);

  auto* filters = new QHBoxLayout;
  filterCaption.setText("&Filter:");
  filterCaption.setBuddy(&filterField);
  filterField.setPlaceholderText("server, banner, capability...");
  filterField.setClearButtonEnabled(true);
  answeredOnlyBox.setText("&answered only");
  postingBox.setText("&posting");
  noLoginBox.setText("&no login");
  sortCaption.setText("&Sort by:");
  sortCaption.setBuddy(&sortColumnBox);
  descendingBox.setText("&descending");
  filters->addWidget(&filterCaption);
  filters->addWidget(&filterField, 1);
  filters->addWidget(&answeredOnlyBox);
  filters->addWidget(&postingBox);
  filters->addWidget(&noLoginBox);
  filters->addSpacing(12);
  filters->addWidget(&sortCaption);
  filters->addWidget(&sortColumnBox);
  filters->addWidget(&descendingBox);
  layout->addLayout(filters);

  auto* groups = new QHBoxLayout;
  groupsCaption.setText("&Groups to find (least articles):");
  new QHBoxLayout(&groupsPanel);
  groupsPanel.layout()->setContentsMargins(0, 0, 0, 0);
  groups->addWidget(&groupsCaption);
  groups->addWidget(&groupsPanel, 1);
  layout->addLayout(groups);

  detailsTable.setModel(&model);
  detailsTable.setSelectionBehavior(QAbstractItemView::SelectRows);
  detailsTable.setSelectionMode(QAbstractItemView::ExtendedSelection);
  detailsTable.setAlternatingRowColors(true);
  detailsTable.setWordWrap(false);
  detailsTable.verticalHeader()->setVisible(false);
  detailsTable.horizontalHeader()->setSortIndicatorClearable(true);
  // The order of the reports until a column is chosen.
  detailsTable.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  detailsTable.setSortingEnabled(true);
  detailsTable.horizontalHeader()->setDefaultSectionSize(90);
  layout->addWidget(&detailsTable, 1);

  auto* buttons = new QHBoxLayout;
  saveMatchedButton.setText("Save &matched servers...");
  banButton.setText("&Ban");
  unbanButton.setText("&Unban");
  buttons->addWidget(&matchedLabel, 1);
  buttons->addWidget(&saveMatchedButton);
  buttons->addWidget(&banButton);
  buttons->addWidget(&unbanButton);
  layout->addLayout(buttons);
  statusLabel.setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(&statusLabel);

  FillSortColumns();
  BuildGroupFields();
  UpdateMatchedLabel();
  NameForReaders();
}

void ServerDetailsWindow::NameForReaders() {
  setAccessibleName("Server Details");
  filterField.setAccessibleName("Filter");
  sortColumnBox.setAccessibleName("Sort by");
  descendingBox.setAccessibleName("Sort descending");
  groupsPanel.setAccessibleName("Groups to find");
  detailsTable.setAccessibleName("Servers of the last scan");
  saveMatchedButton.setAccessibleName("Save matched servers");
  banButton.setAccessibleName("Ban selected servers");
  unbanButton.setAccessibleName("Unban selected servers");
  matchedLabel.setAccessibleName("Matched servers");
  statusLabel.setAccessibleName("Details status");
}

void ServerDetailsWindow::Wire() {
  QObject::connect(&filterField, &QLineEdit::textChanged, this, [this] { UpdateFilter(); });
  for (QCheckBox* box : {&answeredOnlyBox, &postingBox, &noLoginBox})
    QObject::connect(box, &QCheckBox::toggled, this, [this] { UpdateFilter(); });
  QObject::connect(&sortColumnBox, &QComboBox::activated, this, [this] { SortAsChosen(); });
  QObject::connect(&descendingBox, &QCheckBox::toggled, this, [this] { SortAsChosen(); });
  QObject::connect(detailsTable.horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
                   [this](int column, Qt::SortOrder order) { ShowSortIndicator(column, order); });
  QObject::connect(&saveMatchedButton, &QPushButton::clicked, this,
                   [this] { SaveMatchedServers(); });
  QObject::connect(&banButton, &QPushButton::clicked, this, [this] { BanSelected(); });
  QObject::connect(&unbanButton, &QPushButton::clicked, this, [this] { UnbanSelected(); });
  model.OnShownChanged([this] { UpdateMatchedLabel(); });
  model.OnCleared([this] {
    FillSortColumns();
    BuildGroupFields();
  });
  model.OnScanOver([this] {
    FitColumns();
    if (isVisible())
      ReadHistory();
  });
}

void ServerDetailsWindow::FillSortColumns() {
  const QSignalBlocker quiet(sortColumnBox);
  sortColumnBox.clear();
  sortColumnBox.addItem("order of the reports");
  for (const DetailsColumn& column : model.columns())
    sortColumnBox.addItem(QString::fromStdString(column.title));
  const QHeaderView& header = *detailsTable.horizontalHeader();
  sortColumnBox.setCurrentIndex(header.sortIndicatorSection() + 1);
}

void ServerDetailsWindow::BuildGroupFields() {
  minimumCountFields.clear();
  minimumCountCaptions.clear();
  QLayout& panel = *groupsPanel.layout();
  const std::vector<std::string>& groups = model.details().groups();
  for (const std::string& group : groups) {
    auto caption = std::make_unique<QLabel>(QString::fromStdString(group), &groupsPanel);
    auto field = std::make_unique<QSpinBox>(&groupsPanel);
    field->setRange(0, INT_MAX);
    // 0 asks nothing of the newsgroup.
    field->setSpecialValueText("any");
    field->setAccessibleName(QString::fromStdString("Least articles in " + group));
    caption->setBuddy(field.get());
    QObject::connect(field.get(), &QSpinBox::valueChanged, this, [this] { UpdateFilter(); });
    panel.addWidget(caption.get());
    panel.addWidget(field.get());
    minimumCountCaptions.push_back(std::move(caption));
    minimumCountFields.push_back(std::move(field));
  }
  if (QBoxLayout* box = qobject_cast<QBoxLayout*>(&panel)) {
    // One stretch at the end, after the newsgroups of this scan.
    for (int k = box->count() - 1; k >= 0; --k) {
      if (box->itemAt(k)->spacerItem() != nullptr)
        delete box->takeAt(k);
    }
    box->addStretch(1);
  }
  groupsCaption.setBuddy(minimumCountFields.empty() ? nullptr : minimumCountFields.front().get());
  if (groups.empty())
    groupsCaption.setText("&Groups to find (least articles): no newsgroups were wanted");
  else
    groupsCaption.setText("&Groups to find (least articles):");
  UpdateFilter();
}

void ServerDetailsWindow::UpdateFilter() {
  DetailsFilter filter;
  filter.text = filterField.text().toStdString();
  filter.answered_only = answeredOnlyBox.isChecked();
  filter.posting = postingBox.isChecked();
  filter.no_login = noLoginBox.isChecked();
  for (const auto& field : minimumCountFields)
    filter.minimum_counts.push_back(field->value());
  model.SetFilter(std::move(filter));
}

void ServerDetailsWindow::UpdateMatchedLabel() {
  const size_t all = model.details().rows().size();
  const int shown = model.rowCount();
  matchedLabel.setText(QString::number(shown) + " matched servers of " + QString::number(all));
}

void ServerDetailsWindow::ShowSortIndicator(int column, Qt::SortOrder order) {
  const QSignalBlocker quiet_column(sortColumnBox);
  const QSignalBlocker quiet_order(descendingBox);
  sortColumnBox.setCurrentIndex(column + 1);
  descendingBox.setChecked(order == Qt::DescendingOrder);
}

void ServerDetailsWindow::SortAsChosen() {
  detailsTable.sortByColumn(sortColumnBox.currentIndex() - 1,
                            descendingBox.isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void ServerDetailsWindow::FitColumns() {
  detailsTable.resizeColumnsToContents();
  QHeaderView& header = *detailsTable.horizontalHeader();
  for (int column = 0; column < header.count(); ++column) {
    if (header.sectionSize(column) > kWidestColumn)
      header.resizeSection(column, kWidestColumn);
  }
}

void ServerDetailsWindow::Open() {
  // The history is read off the GUI thread while the columns are fitted and the window shown:
  // over 10,000 servers each takes about as long as the other.
  ReadHistory();
  FitColumns();
  show();
  raise();
  activateWindow();
}

void ServerDetailsWindow::ReadHistory() {
  reader_.Run([path = history_path_] { return ReadDetailsHistory(path); });
}

void ServerDetailsWindow::ShowHistory(HistoryReading reading) {
  if (reading.change_error)
    interaction_.ShowMessage("Could not change the banned servers: " + *reading.change_error);
  else if (!reading.change_done.empty())
    statusLabel.setText(QString::fromStdString(reading.change_done));
  if (reading.error) {
    // Said once; the columns stay as the last reading left them (empty without one).
    if (history_error_said_ != *reading.error) {
      history_error_said_ = *reading.error;
      statusLabel.setText(QString::fromStdString("No scan history: " + *reading.error));
    }
    return;
  }
  history_error_said_.clear();
  model.ApplyHistory(std::make_shared<const HistoryReading>(std::move(reading)));
}

void ServerDetailsWindow::SaveMatchedServers() {
  const std::vector<std::string> entries = model.ShownEntries();
  const std::optional<std::string> path =
      interaction_.AskSaveFile("Save matched servers", data_dir_, "matched-servers.txt");
  if (!path)
    return;
  const WriteResult written = WriteLinesFile(*path, entries);
  if (!written.ok) {
    interaction_.ShowMessage("Could not save the matched servers to " + *path + ": " +
                             written.error);
    return;
  }
  statusLabel.setText(QString::fromStdString("Saved " + std::to_string(entries.size()) +
                                             " servers to " + FileName(*path)));
}

void ServerDetailsWindow::BanSelected() {
  ChangeBans(true);
}

void ServerDetailsWindow::UnbanSelected() {
  ChangeBans(false);
}

void ServerDetailsWindow::ChangeBans(bool ban) {
  // Each server once, however many of its forms are selected.
  std::vector<std::pair<std::string, std::string>> servers;  // key, entry
  std::set<std::string> keys;
  for (const QModelIndex& selected : detailsTable.selectionModel()->selectedRows()) {
    const std::string& entry = model.details().rows()[model.DetailsRowAt(selected.row())].entry;
    std::string key = HistoryKeyOf(entry);
    if (!key.empty() && keys.insert(key).second)
      servers.emplace_back(std::move(key), entry);
  }
  if (servers.empty()) {
    statusLabel.setText("Select the servers first");
    return;
  }
  // The banned column shows what the file holds once the change is made.
  reader_.Run([path = history_path_, servers = std::move(servers), ban] {
    return ChangeBansAndRead(path, servers, ban, NowSeconds());
  });
}

}  // namespace orvandel
