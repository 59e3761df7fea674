// The Find Servers page's list commands and the start-up loads of both of its lists.
#include <mutex>

#include "app/io/lines_file.h"
#include "app/servers/server_table.h"
#include "app/shell/quorvane.h"

namespace orvandel {

namespace {

std::string FoundServersText(int32_t count) { return "Found " + std::to_string(count) + " servers"; }

}  // namespace

void Quorvane::LoadWebAddresses() {
  const std::string path = DataFile("websites.txt");
  LinesRead read = ReadLinesFile(path);
  if (read.status == ReadStatus::kCannotOpen) {
    // Only a file that cannot be opened gets the defaults; one that fails part-way is kept.
    WriteFileReplacing(path, settings.first_server_page + "\r\n" + settings.second_server_page);
    list2.AppendMany({settings.first_server_page, settings.second_server_page});
    return;
  }
  list2.AppendMany(std::move(read.lines));
}

void Quorvane::LoadServerList() {
  LinesRead read = ReadLinesFile(DataFile("servers.txt"));
  if (read.status == ReadStatus::kCannotOpen) return;
  std::lock_guard<std::recursive_mutex> lock(serverListLock);
  for (auto& line : read.lines) AppendServer(*this, std::move(line));
  if (read.status == ReadStatus::kOk) label23.SetText(FoundServersText(m.load()));
}

void Quorvane::save_add() { WriteLinesFile(DataFile("websites.txt"), list2.Lines()); }

void Quorvane::menuItem5_actionPerformed() {}
void Quorvane::menuItem6_actionPerformed() {}
void Quorvane::buttonB_actionPerformed() {}
void Quorvane::button23_actionPerformed() {}
void Quorvane::button24_actionPerformed() {}
void Quorvane::button13_actionPerformed() {}
void Quorvane::button1_actionPerformed() {}
void Quorvane::textField3_actionPerformed() {}
void Quorvane::button7_actionPerformed() {}
void Quorvane::buttonA_actionPerformed() {}

}  // namespace orvandel
