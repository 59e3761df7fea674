// The Find Servers page: its controls, the server list's commands and the start-up loads of
// both of its lists.
#include "app/servers/ui/find_servers_page.h"

#include <QKeySequence>
#include <QShortcut>

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "app/history/banned_servers.h"
#include "app/history/history_jobs.h"
#include "app/io/lines_file.h"
#include "app/servers/server_count_text.h"
#include "app/widgets/latin1.h"
#include "app/widgets/reader_names.h"
#include "app/widgets/widget_style.h"

namespace orvandel {

namespace {

std::string NoServersText(int32_t /*count*/) {
  return "0 servers";
}

// The message for a save the user asked for that did not reach the disk.
std::string SaveFailedText(const std::string& path, const std::string& reason) {
  return "Could not save the server list to " + path + ": " + reason;
}

// The finder status label once `count` servers reached the file at `path`: its name alone, as
// the label is narrow and the save dialog showed the folder.
std::string SavedText(size_t count, const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return "Saved " + std::to_string(count) + " servers to " + name;
}

constexpr const char* kSaveChangesQuestion = "Save the changes to the server list?";
constexpr const char* kAlreadyListedMessage = "Blimey! You've got this one already, mate!";

}  // namespace

FindServersPage::FindServersPage(Interaction& interaction, WorkerSet& workers, std::string data_dir,
                                 Settings settings)
    : messages(interaction),
      interaction_(interaction),
      workers_(workers),
      data_dir_(std::move(data_dir)),
      settings_(std::move(settings)) {
  Build();
  Wire();
  NameForReaders();
  serverList.KeepOutBanned(DataFile("history.sqlite"), messages);
  add_target_ = std::make_shared<AddTarget>();
  MutexLock lock(add_target_->mutex);
  add_target_->page = this;
}

FindServersPage::~FindServersPage() {
  MutexLock lock(add_target_->mutex);
  add_target_->page = nullptr;
}

void FindServersPage::Build() {
  PlaceLabel(titleLabel, *this, "Find Servers", {10, 29, 174, 23});
  titleLabel.setFont(NamedFont("TimesRoman", true, 25));
  PlaceLabel(webAddressHint, *this, "Enter a web address. Use ctrl/v to past from the clipboard.",
             {10, 49, 322, 23});
  PlaceField(webAddressField, *this, "http://", {10, 69, 251, 19}, FieldColours::kBlackOnWhite);
  PlaceButton(addWebAddressButton, *this, "Add", {264, 69, 43, 20});
  PlaceLabel(addServerCaption, *this, "Manually add Open News Server address", {356, 50, 247, 21});
  PlaceField(serverField, *this, "", {355, 68, 210, 22}, FieldColours::kTextOnly);
  PlaceButton(addServerButton, *this, "Add", {566, 68, 39, 22});
  PlaceLabel(webAddressesCaption, *this, "Select web address to be searched", {10, 90, 244, 23});
  PlaceList(webAddressList, *this, {11, 112, 329, 254}, ListColours::kBlackOnWhite);
  PlaceLabel(serverListCaption, *this, "Current Server List", {355, 92, 157, 23});
  PlaceList(serverListBox, *this, {356, 112, 247, 256}, ListColours::kBlackOnWhite);
  PlaceButton(searchPageButton, *this, "Search", {11, 367, 83, 21});
  PlaceButton(stopSearchButton, *this, "Stop", {95, 367, 61, 21});
  PlaceButton(removeWebAddressButton, *this, "Remove url", {156, 367, 82, 21});
  PlaceButton(visitWebAddressButton, *this, "Visit Url", {238, 367, 82, 21});
  PlaceButton(clearServersButton, *this, "Clear list", {356, 369, 82, 21});
  PlaceButton(deleteServerButton, *this, "Del", {438, 369, 70, 21});
  PlaceButton(saveServersButton, *this, "Save list", {508, 369, 82, 21});
  PlaceLabel(finderStatusLabel, *this, "", {11, 389, 225, 19});
}

void FindServersPage::Wire() {
  auto on = [this](auto& sender, auto signal, void (FindServersPage::*command)()) {
    QObject::connect(&sender, signal, this, [this, command] { (this->*command)(); });
  };
  on(addWebAddressButton, &QPushButton::clicked, &FindServersPage::AddWebAddress);
  on(webAddressField, &QLineEdit::returnPressed, &FindServersPage::AddWebAddress);
  on(addServerButton, &QPushButton::clicked, &FindServersPage::AddServer);
  on(serverField, &QLineEdit::returnPressed, &FindServersPage::AddServer);
  on(searchPageButton, &QPushButton::clicked, &FindServersPage::SearchSelectedPage);
  on(stopSearchButton, &QPushButton::clicked, &FindServersPage::StopPageSearch);
  on(removeWebAddressButton, &QPushButton::clicked, &FindServersPage::RemoveSelectedWebAddress);
  on(visitWebAddressButton, &QPushButton::clicked, &FindServersPage::VisitSelectedWebAddress);
  on(clearServersButton, &QPushButton::clicked, &FindServersPage::ClearServerList);
  on(deleteServerButton, &QPushButton::clicked, &FindServersPage::DeleteSelectedServer);
  QObject::connect(&saveServersButton, &QPushButton::clicked, this, [this] { SaveServerList(); });
  // Delete in the server list box acts as "Del" beside it.
  auto* delete_key = new QShortcut(QKeySequence::Delete, &serverListBox);
  delete_key->setContext(Qt::WidgetShortcut);
  QObject::connect(delete_key, &QShortcut::activated, this, [this] { DeleteSelectedServer(); });
}

void FindServersPage::NameForReaders() {
  NameByCaption(webAddressHint, webAddressField);
  NameByCaption(addServerCaption, serverField);
  NameByCaption(webAddressesCaption, webAddressList);
  NameByCaption(serverListCaption, serverListBox);
  addWebAddressButton.setAccessibleName("Add web address");
  addServerButton.setAccessibleName("Add server");
  searchPageButton.setAccessibleName("Search page");
  stopSearchButton.setAccessibleName("Stop page search");
  deleteServerButton.setAccessibleName("Delete server");
  NameStatusLabel(finderStatusLabel, "Finder status");
  setAccessibleName("Find Servers");
}

std::string FindServersPage::DataFile(const std::string& name) const {
  if (data_dir_.empty() || data_dir_ == ".")
    return name;
  return data_dir_ + "/" + name;
}

void FindServersPage::LoadWebAddresses() {
  const std::string path = DataFile("websites.txt");
  LinesRead read = ReadLinesFile(path);
  // Only a missing file gets the defaults. One that exists but cannot be opened, or fails
  // part-way, is kept: the default is written through a rename, which would replace it.
  if (read.status == ReadStatus::kCannotOpen)
    return;
  if (read.status == ReadStatus::kMissing) {
    WriteFileReplacing(path, settings_.first_server_page + "\r\n" + settings_.second_server_page);
    webAddressList.AppendMany({settings_.first_server_page, settings_.second_server_page});
    return;
  }
  webAddressList.AppendMany(std::move(read.lines));
}

void FindServersPage::LoadServerList() {
  LinesRead read = ReadLinesFile(DataFile("servers.txt"));
  if (read.status == ReadStatus::kMissing || read.status == ReadStatus::kCannotOpen)
    return;
  // A file that fails part-way keeps the lines read so far, unlabelled; the file still holds
  // them, so they are nothing unsaved.
  serverList.ReplaceFromFile(std::move(read.lines),
                             read.status == ReadStatus::kOk ? &finderStatusLabel : nullptr,
                             FoundServersText);
}

void FindServersPage::SaveWebAddresses() {
  WriteLinesFile(DataFile("websites.txt"), webAddressList.Lines());
}

bool FindServersPage::OpenServerList() {
  if (!SettleUnsavedChanges())
    return false;
  const std::optional<std::string> path = interaction_.AskOpenFile("Open server list", data_dir_);
  if (!path)
    return false;
  LinesRead read = ReadLinesFile(*path);
  // The reset and the new content are one step for a finder appending meanwhile, and so is the
  // count shown. A file that did not open, or failed part-way, leaves the label as it was.
  serverList.ReplaceFromFile(std::move(read.lines),
                             read.status == ReadStatus::kOk ? &finderStatusLabel : nullptr,
                             FoundServersText);
  return true;
}

bool FindServersPage::SaveServerList() {
  const std::optional<std::string> path =
      interaction_.AskSaveFile("Save As", data_dir_, "servers.txt");
  if (!path)
    return false;
  std::vector<std::string> entries = serverList.Entries();
  const WriteResult written = WriteLinesFile(*path, entries);
  if (!written.ok) {
    interaction_.ShowMessage(SaveFailedText(*path, written.error));
    return false;
  }
  finderStatusLabel.SetText(SavedText(entries.size(), *path));
  serverList.MarkSaved(std::move(entries));
  return true;
}

bool FindServersPage::SettleUnsavedChanges() {
  if (!serverList.HasUnsavedChanges())
    return true;
  switch (interaction_.AskSaveChanges(kSaveChangesQuestion)) {
    case SaveChoice::kSave:
      return SaveServerList();
    case SaveChoice::kDiscard:
      return true;
    case SaveChoice::kCancel:
      return false;
  }
  return false;
}

void FindServersPage::AddServer() {
  std::string host = FromTyped(serverField.text());
  // Without a history nothing is banned: the entry is added at once.
  struct stat st {};
  if (::lstat(serverList.history_file().c_str(), &st) != 0 && errno == ENOENT) {
    if (!serverList.AppendIfNew(host))
      interaction_.ShowMessage(kAlreadyListedMessage);
    return;
  }
  const bool posted = HistoryJobs::Shared().Post(
      [target = add_target_, path = serverList.history_file(), host = std::move(host)] {
        const BannedServers banned = ReadBannedServers(path);
        MutexLock lock(target->mutex);
        if (target->page == nullptr)
          return;
        if (banned.Holds(host))
          target->page->serverList.TellBannedKeptOut({host});
        else
          target->page->AddOrSay(host);
      });
  // Without a thread to read the banned list nothing is added, as a command without a thread
  // does nothing.
  if (!posted)
    interaction_.ShowMessage(ThreadRefusedMessage(
        std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again))));
}

void FindServersPage::AddOrSay(const std::string& host) {
  if (!serverList.AppendIfNew(host))
    messages.Append(kAlreadyListedMessage);
}

void FindServersPage::DeleteSelectedServer() {
  const int selected = serverListBox.SelectedIndex();
  if (selected < 0)
    return;
  serverList.RemoveAt(selected);
}

void FindServersPage::ClearServerList() {
  // Clearing an empty list loses nothing, whatever the file holds.
  if (serverList.Count() > 0 && !SettleUnsavedChanges())
    return;
  serverList.ReplaceAndShow({}, finderStatusLabel, NoServersText);
}

void FindServersPage::AddWebAddress() {
  webAddressList.Append(FromTyped(webAddressField.text()));
  SaveWebAddresses();
}

void FindServersPage::RemoveSelectedWebAddress() {
  const int selected = webAddressList.SelectedIndex();
  if (selected < 0) {
    interaction_.ShowMessage("Please select a web address to remove.");
    return;
  }
  webAddressList.RemoveAt(selected);
  SaveWebAddresses();
}

void FindServersPage::VisitSelectedWebAddress() {
  const int selected = webAddressList.SelectedIndex();
  if (selected < 0)
    return;
  if (const std::optional<std::string> address = webAddressList.LineAt(selected)) {
    interaction_.OpenAddress(*address);  // a failure is silent
  }
}

}  // namespace orvandel
