// The Search Servers page: its controls and the scan's commands (start, stop, clear, open a
// result, prune unresponsive servers).
#include "app/scan/ui/search_servers_page.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/io/int32_parse.h"
#include "app/io/lines_file.h"
#include "app/io/words.h"
#include "app/scan/netrc_logins.h"
#include "app/scan/scan_run.h"
#include "app/scan/server_pruning.h"
#include "app/servers/server_count_text.h"
#include "app/widgets/latin1.h"
#include "app/widgets/page_messages.h"
#include "app/widgets/reader_names.h"
#include "app/widgets/widget_style.h"

namespace orvandel {

namespace {

// The hosts whose password the user lets cross in the clear: the lines of login-in-clear.txt
// in the data folder, one host a line (none where the file is missing).
std::vector<std::string> InClearHosts(const std::string& path) {
  std::vector<std::string> hosts;
  for (const std::string& line : ReadLinesFile(path).lines) {
    const std::vector<std::string_view> words = SplitWords(line);
    if (!words.empty())
      hosts.emplace_back(words.front());
  }
  return hosts;
}

}  // namespace

SearchServersPage::SearchServersPage(Surroundings around, std::string data_dir, uint16_t port)
    : around_(around), data_dir_(std::move(data_dir)), port_(port) {
  Build();
  Wire();
}

void SearchServersPage::Build() {
  PlaceLabel(titleLabel, *this, "Search Servers", {11, 23, 156, 21});
  titleLabel.setFont(NamedFont("TimesRoman", true, 20));
  PlaceLabel(serverLogCaption, *this, "Servers searched so far:", {10, 39, 145, 19});
  PlaceList(serverLogList, *this, {10, 55, 241, 251}, ListColours::kToolkitDefault);
  PlaceLabel(resultsCaption, *this, "Search result", {260, 36, 93, 23});
  PlaceList(resultsList, *this, {260, 54, 344, 322}, ListColours::kWhiteBackgroundOnly);
  PlaceButton(startButton, *this, "Start", {10, 309, 93, 19});
  PlaceButton(stopButton, *this, "Stop", {102, 309, 70, 19});
  PlaceButton(clearButton, *this, "Clear", {172, 309, 81, 19});
  PlaceButton(pruneButton, *this, "Del. unresponsive  servers", {10, 329, 242, 20});
  PlaceField(timeoutField, *this, "10", {12, 354, 39, 16}, FieldColours::kWhiteBackgroundOnly);
  PlaceLabel(timeoutCaption, *this, "Server timeout ( seconds )", {57, 350, 148, 23});
  PlaceField(connectionsField, *this, "15", {12, 375, 39, 16}, FieldColours::kWhiteBackgroundOnly);
  PlaceLabel(connectionsCaption, *this, "simultaneous connections", {56, 375, 150, 17});
  PlaceButton(goToSelectionButton, *this, "Go to selection", {262, 378, 121, 22});
  PlaceButton(saveReportButton, *this, "Save result as html doc.", {384, 378, 140, 22});
  PlaceLabel(scanStatusLabel, *this, "", {9, 393, 251, 15});
  // F5 starts and Escape stops a scan while the page is shown.
  startButton.setShortcut(QKeySequence(Qt::Key_F5));
  stopButton.setShortcut(QKeySequence(Qt::Key_Escape));
  NameForReaders();
}

void SearchServersPage::NameForReaders() {
  NameByCaption(serverLogCaption, serverLogList);
  NameByCaption(resultsCaption, resultsList);
  NameByCaption(timeoutCaption, timeoutField);
  NameByCaption(connectionsCaption, connectionsField);
  startButton.setAccessibleName("Start scan");
  stopButton.setAccessibleName("Stop scan");
  clearButton.setAccessibleName("Clear results");
  NameStatusLabel(scanStatusLabel, "Scan status");
  setAccessibleName("Search Servers");
}

void SearchServersPage::Wire() {
  auto on = [this](QPushButton& button, void (SearchServersPage::*command)()) {
    QObject::connect(&button, &QPushButton::clicked, this, [this, command] { (this->*command)(); });
  };
  on(startButton, &SearchServersPage::StartScan);
  on(stopButton, &SearchServersPage::StopScan);
  on(clearButton, &SearchServersPage::ClearResults);
  on(pruneButton, &SearchServersPage::PruneUnresponsiveServers);
  on(goToSelectionButton, &SearchServersPage::OpenSelectedResult);
  on(saveReportButton, &SearchServersPage::SaveHtmlReport);
  QObject::connect(&resultsList, &ListBox::lineActivated, this,
                   [this](int index) { OpenResultLine(index); });
}

std::string SearchServersPage::HistoryPath() const {
  return data_dir_.empty() || data_dir_ == "." ? "history.sqlite" : data_dir_ + "/history.sqlite";
}

void SearchServersPage::ShowServerDetails() {
  serverDetailsWindow().Open();
}

ServerDetailsWindow& SearchServersPage::serverDetailsWindow() {
  if (!details_window_)
    details_window_ = std::make_unique<ServerDetailsWindow>(details_, around_.interaction,
                                                            data_dir_, HistoryPath());
  return *details_window_;
}

// REQUIRES: the GUI thread; the run already outdated.
void SearchServersPage::EndOutdatedConversations() {
  conversations_.reset();
}

void SearchServersPage::StartScan() {
  const auto timeout = ParseInt32(FromNumberField(timeoutField.text()));
  const auto connections = ParseInt32(FromNumberField(connectionsField.text()));
  if (!timeout || !connections)
    return;
  if (around_.server_list_box.Count() == 0) {
    around_.interaction.ShowMessage(kNoServersMessage);
    return;
  }
  auto run = std::make_shared<ScanRun>();
  run->groups = around_.required_list.Lines();
  run->generation = state_.Start(run->groups);
  EndOutdatedConversations();
  details_.Clear(run->groups);
  run->read_timeout_ms = static_cast<int64_t>(*timeout) * 1000;
  run->port = port_;
  std::error_code refusal;
  ConversationEngine* engine = around_.engine.Get(&refusal);
  if (engine == nullptr) {
    // The scan ends as "Stop" ends it: the servers reported so far stay.
    StopScan();
    around_.interaction.ShowMessage(ThreadRefusedMessage(std::system_error(refusal)));
    return;
  }
  state_.Resume();
  std::string netrc_problem;
  run->logins = ReadScanLogins(
      HomeNetrcPath(), false,
      InClearHosts(data_dir_.empty() || data_dir_ == "." ? "login-in-clear.txt"
                                                         : data_dir_ + "/login-in-clear.txt"),
      &netrc_problem);
  conversations_ =
      std::make_unique<ScanConversations>(*engine, run, around_.servers, state_, state_.log(),
                                          state_.results(), scanStatusLabel, *connections);
  conversations_->RecordInto(
      std::make_unique<ScanHistoryLog>(HistoryPath(), *connections, *timeout, run->groups));
  conversations_->ReportInto(details_);
  if (std::min(*connections, around_.servers.Count()) <= 0)
    return;
  // The label reads the same after each start; the widget shows it only once this handler
  // returns.
  state_.ShowTesting(run->generation);
  // Said once the scan runs, which goes on without the file's logins.
  if (!netrc_problem.empty())
    around_.interaction.ShowMessage(netrc_problem + ". No logins are given in this scan.");
}

void SearchServersPage::StopScan() {
  state_.Stop();
  // Every connection of the scan ends now, not at its read time-out.
  if (conversations_)
    conversations_->AbortConnections();
}

void SearchServersPage::ClearResults() {
  // Between two reports, which are the GUI thread's too.
  state_.results().Clear();
  state_.log().Clear();
  state_.ForgetResultLines();
}

void SearchServersPage::OpenSelectedResult() {
  OpenResultLine(resultsList.SelectedIndex());
}

void SearchServersPage::OpenResultLine(int index) {
  if (const std::optional<std::string> address = state_.AddressOfLine(index))
    around_.interaction.OpenAddress(*address);
}

void SearchServersPage::PruneUnresponsiveServers() {
  if (!state_.Halted()) {
    around_.interaction.ShowMessage(kCompleteSearchFirstMessage);
    return;
  }
  const PruneResult pruned = state_.PruneUnresponsive();
  EndOutdatedConversations();
  const size_t kept = pruned.kept.size();
  around_.server_count_label.SetText(FoundServersText(static_cast<int32_t>(kept)));
  around_.interaction.ShowMessage(" Deleted " + std::to_string(pruned.dropped) +
                                  " servers : " + std::to_string(kept) + " severs left");
}

}  // namespace orvandel
