// The Define Newsgroup List page: its controls, the master list's start-up check, the word
// search, the download hint, the required list's commands (its editor's) and the opening of the
// Update groups dialog.
#include "app/groups/ui/define_newsgroups_page.h"

#include <QKeySequence>
#include <QMetaObject>
#include <QShortcut>

#include <optional>
#include <string>
#include <system_error>

#include "app/io/lines_file.h"
#include "app/widgets/latin1.h"
#include "app/widgets/page_messages.h"
#include "app/widgets/reader_names.h"
#include "app/widgets/widget_style.h"

namespace orvandel {

namespace {

// Path of data file `name` in folder `dir`.
std::string PathIn(const std::string& dir, const std::string& name) {
  // An empty folder or "." gives the bare name, which the system resolves against the working
  // directory; otherwise "data" and "groups.txt" give "data/groups.txt".
  if (dir.empty() || dir == ".")
    return name;
  return dir + "/" + name;
}

// Controls of the page, front first. Raising them back to front leaves the match list box
// backmost and the download hint panel in front of it.
template <typename... Widgets>
void StackFrontFirst(Widgets&... widgets) {
  QWidget* front_first[] = {&widgets...};
  // The test reads i before lowering it, so for 19 widgets the body sees 18 down to 0 and the
  // unsigned index never wraps inside it. raise() puts a widget above its siblings, so the one
  // raised last, index 0, ends in front.
  for (size_t i = sizeof...(Widgets); i-- > 0;)
    front_first[i]->raise();
}

}  // namespace

DefineNewsgroupsPage::DefineNewsgroupsPage(Interaction& interaction, WorkerSet& workers,
                                           SharedEngine& engine, const LineSource& servers,
                                           uint16_t nntp_port, std::string data_dir,
                                           Settings settings)
    : wordSearch(
          match_lines_, [this] { match_lines_.Clear(); }, workers, PathIn(data_dir, "groups.txt"),
          [this] { HideDownloadHintSoon(); }),
      updateGroups(servers, interaction, engine, nntp_port, PathIn(data_dir, "groups.txt"),
                   downloadHintPanel, PathIn(data_dir, "history.sqlite")),
      required_(requiredList, PathIn(data_dir, "test.txt")),
      interaction_(interaction),
      servers_(servers),
      data_dir_(std::move(data_dir)),
      settings_(std::move(settings)) {
  Build();
  Wire();
  NameForReaders();
}

void DefineNewsgroupsPage::Build() {
  PlaceLabel(titleLabel, *this, "Define Newsgroup List", {9, 23, 188, 25});
  titleLabel.setFont(NamedFont("TimesRoman", true, 18));
  PlaceLabel(searchCaption, *this, "Search for groups containing:", {8, 43, 169, 19});
  PlaceField(searchField, *this, "", {9, 63, 230, 22}, FieldColours::kBlackOnWhite);
  PlaceButton(searchButton, *this, "Search", {240, 62, 54, 24});
  PlaceLabel(groupFieldCaption, *this, "Manually add group", {307, 44, 164, 23});
  PlaceField(groupField, *this, "", {307, 62, 229, 23}, FieldColours::kBlackOnWhite);
  PlaceButton(submitGroupButton, *this, "Submit", {540, 61, 56, 25});
  PlaceLabel(matchListCaption, *this, "Matches found", {9, 84, 228, 14});
  PlaceLabel(requiredListCaption, *this, "Required NewsGroup List", {307, 81, 259, 23});

  // The download hint panel: no colours of its own, so it shows the page's.
  downloadHintPanel.setParent(this);
  // The panel spans x 10 to 295 and y 104 to 378, just inside the match list's 8 to 296 and 101 to
  // 380, so it covers the list but for a thin rim. Change the two rectangles together.
  downloadHintPanel.setGeometry(10, 104, 285, 274);
  PlaceLabel(hintSearchLabel, downloadHintPanel, "To search for newsgroups", {57, 22, 169, 23});
  hintSearchLabel.setFont(NamedFont("Dialog", true, 12));
  PlaceLabel(hintDownloadLabel, downloadHintPanel,
             "Download this list of 80,000: ", {56, 41, 180, 23});
  hintDownloadLabel.setFont(NamedFont("Dialog", true, 12));
  PlaceButton(downloadGroupListButton, downloadHintPanel, "Download Group.zip", {69, 67, 128, 20});
  SetColours(downloadGroupListButton, QColor(Qt::black), SystemControlColour(), QPalette::Button);
  PlaceLabel(hintUnzipLabel, downloadHintPanel, "Unzip this file in the same ", {59, 93, 146, 23});
  PlaceLabel(hintFolderLabel, downloadHintPanel, "directory as Orvandel", {62, 112, 146, 23});
  // A plain child widget paints no background by default; without this the match list behind would
  // show between the labels.
  downloadHintPanel.setAutoFillBackground(true);
  // Hidden explicitly, or it would appear along with the page. CheckMasterList shows it;
  // DownloadGroupList and a successful merge hide it.
  downloadHintPanel.setVisible(false);

  PlaceList(matchList, *this, {8, 101, 288, 279}, ListColours::kBlackOnWhite);
  PlaceList(requiredList, *this, {307, 100, 291, 279}, ListColours::kBlackOnWhite);
  PlaceButton(updateGroupsButton, *this, "Update NewsGroups", {7, 382, 131, 19});
  PlaceButton(stopSearchButton, *this, "Stop", {138, 382, 68, 19});
  PlaceButton(addMatchButton, *this, "Add group >", {207, 382, 90, 19});
  addMatchButton.setFont(NamedFont("Dialog", false, 12));
  PlaceButton(deleteRequiredButton, *this, "Del", {307, 380, 58, 21});
  PlaceButton(moveUpButton, *this, "up", {365, 380, 48, 21});
  PlaceButton(moveDownButton, *this, "Down", {414, 380, 54, 21});
  PlaceButton(clearRequiredButton, *this, "Clear all", {468, 380, 70, 21});

  // Stacking comes last because raise() orders only siblings, so each control must already have
  // the page as its parent. The hint's labels and button are left out: they are children of the
  // panel and move with it.
  StackFrontFirst(downloadHintPanel, searchField, requiredList, clearRequiredButton,
                  submitGroupButton, groupField, groupFieldCaption, titleLabel, moveDownButton,
                  moveUpButton, deleteRequiredButton, addMatchButton, requiredListCaption,
                  searchButton, searchCaption, stopSearchButton, updateGroupsButton,
                  matchListCaption, matchList);
}

void DefineNewsgroupsPage::Wire() {
  auto on = [this](auto& sender, auto signal, void (DefineNewsgroupsPage::*command)()) {
    QObject::connect(&sender, signal, this, [this, command] { (this->*command)(); });
  };
  on(searchButton, &QPushButton::clicked, &DefineNewsgroupsPage::StartWordSearch);
  on(searchField, &QLineEdit::returnPressed, &DefineNewsgroupsPage::StartWordSearch);
  on(groupField, &QLineEdit::returnPressed, &DefineNewsgroupsPage::AddTypedGroup);
  on(submitGroupButton, &QPushButton::clicked, &DefineNewsgroupsPage::AddTypedGroup);
  on(stopSearchButton, &QPushButton::clicked, &DefineNewsgroupsPage::StopWordSearch);
  on(addMatchButton, &QPushButton::clicked, &DefineNewsgroupsPage::AddMatchToRequired);
  on(deleteRequiredButton, &QPushButton::clicked, &DefineNewsgroupsPage::DeleteSelectedRequired);
  on(moveUpButton, &QPushButton::clicked, &DefineNewsgroupsPage::MoveRequiredUp);
  on(moveDownButton, &QPushButton::clicked, &DefineNewsgroupsPage::MoveRequiredDown);
  on(clearRequiredButton, &QPushButton::clicked, &DefineNewsgroupsPage::ClearRequiredList);
  on(downloadGroupListButton, &QPushButton::clicked, &DefineNewsgroupsPage::DownloadGroupList);
  on(updateGroupsButton, &QPushButton::clicked, &DefineNewsgroupsPage::OpenUpdateGroupsDialog);
  // Delete in the required list box acts as "Del" under it.
  auto* delete_key = new QShortcut(QKeySequence::Delete, &requiredList);
  delete_key->setContext(Qt::WidgetShortcut);
  QObject::connect(delete_key, &QShortcut::activated, this, [this] { DeleteSelectedRequired(); });
}

void DefineNewsgroupsPage::NameForReaders() {
  NameByCaption(searchCaption, searchField);
  NameByCaption(groupFieldCaption, groupField);
  NameByCaption(matchListCaption, matchList);
  NameByCaption(requiredListCaption, requiredList);
  searchButton.setAccessibleName("Search groups");
  stopSearchButton.setAccessibleName("Stop group search");
  deleteRequiredButton.setAccessibleName("Delete required group");
  moveUpButton.setAccessibleName("Move required group up");
  moveDownButton.setAccessibleName("Move required group down");
  clearRequiredButton.setAccessibleName("Clear required list");
  downloadHintPanel.setAccessibleName("Download the newsgroup list");
  setAccessibleName("Define Newsgroup List");
}

std::string DefineNewsgroupsPage::DataFile(const std::string& name) const {
  return PathIn(data_dir_, name);
}

// This can only show the hint: when the file opens, the panel stays as it was.
void DefineNewsgroupsPage::CheckMasterList() {
  // Nothing is read here: only whether the master list opens as the word search and the merge
  // open it. A folder, a FIFO or a device in its place counts as missing.
  if (!OpenRegularFile(DataFile("groups.txt")).valid())
    downloadHintPanel.setVisible(true);
}

void DefineNewsgroupsPage::HideDownloadHintSoon() {
  // Queued to the panel's thread, and dropped if the panel has gone by then. Invoked by name, as
  // the list boxes' flushes are, so that the call carries no data of ours across threads.
  QMetaObject::invokeMethod(&downloadHintPanel, "hide", Qt::QueuedConnection);
}

void DefineNewsgroupsPage::StartWordSearch() {
  try {
    wordSearch.Start(FromTyped(searchField.text()));
  } catch (const std::system_error& error) {
    interaction_.ShowMessage(ThreadRefusedMessage(error));
  }
}

void DefineNewsgroupsPage::StopWordSearch() {
  wordSearch.Stop();
}

void DefineNewsgroupsPage::DownloadGroupList() {
  if (interaction_.OpenAddress(settings_.group_zip))
    downloadHintPanel.setVisible(false);
}

void DefineNewsgroupsPage::AddMatchToRequired() {
  const int selected = matchList.SelectedIndex();
  // The search's closing line is a row of the list but names no group: taken as nothing
  // selected. Known by its place, since a master-list line may read the same; asked first, as
  // once it is shown the list grows no more.
  if (wordSearch.ClosingLineShown() && selected == matchList.Count() - 1)
    return;
  std::optional<std::string> match = matchList.LineAt(selected);
  if (!match)
    return;
  required_.Add(std::move(*match));
}

void DefineNewsgroupsPage::DeleteSelectedRequired() {
  required_.DeleteSelected();
}

void DefineNewsgroupsPage::MoveRequiredUp() {
  required_.MoveSelectedUp();
}

void DefineNewsgroupsPage::MoveRequiredDown() {
  required_.MoveSelectedDown();
}

void DefineNewsgroupsPage::AddTypedGroup() {
  required_.AddTyped(FromTyped(groupField.text()));
}

void DefineNewsgroupsPage::ClearRequiredList() {
  required_.Clear();
}

void DefineNewsgroupsPage::SaveRequiredList() {
  required_.Save();
}

void DefineNewsgroupsPage::LoadRequiredList() {
  required_.Load();
}

void DefineNewsgroupsPage::OpenUpdateGroupsDialog() {
  if (servers_.Count() == 0) {
    interaction_.ShowMessage(kNoServersMessage);
    return;
  }
  UpdateGroupsDialog dialog(*window(), updateGroups);
  interaction_.ShowMessage("This is only an exsperimentle add-on!.");
  dialog.exec();
}

}  // namespace orvandel
