// The Find Servers page's list commands and the start-up loads of both of its lists.
#include "app/io/lines_file.h"
#include "app/servers/server_table.h"
#include "app/servers/ui/server_list.h"
#include "app/shell/latin1.h"
#include "app/shell/quorvane.h"

namespace orvandel {

namespace {

std::string FoundServersText(int32_t count) {
  return "Found " + std::to_string(count) + " servers";
}

std::string NoServersText(int32_t /*count*/) {
  return "0 servers";
}

// The message for a save the user asked for that did not reach the disk.
std::string SaveFailedText(const std::string& path, const std::string& reason) {
  return "Could not save the server list to " + path + ": " + reason;
}

}  // namespace

void Quorvane::LoadWebAddresses() {
  const std::string path = DataFile("websites.txt");
  LinesRead read = ReadLinesFile(path);
  if (read.status == ReadStatus::kCannotOpen) {
    // Only a missing file gets the defaults. One that exists but cannot be opened, or fails
    // part-way, is kept: the default is written through a rename, which would replace it.
    if (!read.missing)
      return;
    WriteFileReplacing(path, settings.first_server_page + "\r\n" + settings.second_server_page);
    list2.AppendMany({settings.first_server_page, settings.second_server_page});
    return;
  }
  list2.AppendMany(std::move(read.lines));
}

void Quorvane::LoadServerList() {
  LinesRead read = ReadLinesFile(DataFile("servers.txt"));
  if (read.status == ReadStatus::kCannotOpen)
    return;
  if (read.status != ReadStatus::kOk) {
    serverList.AppendAll(std::move(read.lines));
    return;
  }
  serverList.AppendAllAndShow(std::move(read.lines), finderStatus, FoundServersText);
}

// websites.txt follows every change of the web-address list; a failure is ignored, since nobody
// asked for this write.
void Quorvane::save_add() {
  WriteLinesFile(DataFile("websites.txt"), list2.Lines());
}

void Quorvane::menuItem5_actionPerformed() {
  const std::optional<std::string> path = interaction().AskOpenFile("Open server list", dataDir);
  if (!path)
    return;
  LinesRead read = ReadLinesFile(*path);
  // The reset and the new content are one step for a finder appending meanwhile, and so is the
  // count shown.
  if (read.status == ReadStatus::kOk) {
    serverList.ReplaceAndShow(std::move(read.lines), finderStatus, FoundServersText);
  } else {
    serverList.Replace(std::move(read.lines));
  }
  menuItem1_actionPerformed();
}

void Quorvane::menuItem6_actionPerformed() {
  const std::optional<std::string> path =
      interaction().AskSaveFile("Save As", dataDir, "servers.txt");
  if (!path)
    return;
  const WriteResult written = WriteLinesFile(*path, serverList.Entries());
  if (!written.ok)
    popup(SaveFailedText(*path, written.error));
}

void Quorvane::buttonB_actionPerformed() {
  menuItem6_actionPerformed();
}

void Quorvane::button23_actionPerformed() {
  if (!serverList.AppendIfNew(FromTyped(textField8.text()))) {
    popup("Blimey! You've got this one already, mate!");
  }
}

void Quorvane::button24_actionPerformed() {
  const int selected = list4.SelectedIndex();
  if (selected < 0)
    return;
  serverList.RemoveAt(selected);
}

void Quorvane::button13_actionPerformed() {
  serverList.ReplaceAndShow({}, finderStatus, NoServersText);
}

void Quorvane::button1_actionPerformed() {
  list2.Append(FromTyped(textField3.text()));
  save_add();
}

void Quorvane::textField3_actionPerformed() {
  button1_actionPerformed();
}

void Quorvane::button7_actionPerformed() {
  const int selected = list2.SelectedIndex();
  if (selected < 0) {
    popup("Please select a web address to remove.");
    return;
  }
  list2.RemoveAt(selected);
  save_add();
}

void Quorvane::buttonA_actionPerformed() {
  const int selected = list2.SelectedIndex();
  if (selected < 0)
    return;
  if (const std::optional<std::string> address = list2.LineAt(selected)) {
    interaction().OpenAddress(*address);  // a failure is silent
  }
}

// Scaffolding, issue 11 (app/servers/server_table.h).
void ReplaceServers(Quorvane& window, std::vector<std::string> hosts) {
  window.serverList.Replace(std::move(hosts));
}

bool RemoveServerAt(Quorvane& window, int index) {
  return window.serverList.RemoveAt(index);
}

}  // namespace orvandel
