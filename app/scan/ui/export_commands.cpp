// Saving results: the HTML report and the result list file.
#include <algorithm>
#include <string>
#include <vector>

#include "app/io/lines_file.h"
#include "app/scan/html_report.h"
#include "app/scan/ui/search_servers_page.h"
#include "app/widgets/page_messages.h"

namespace orvandel {

namespace {

// The message for a save the user asked for that failed.
std::string SaveFailedMessage(const std::string& path, const std::string& reason) {
  return "Could not save " + path + ": " + reason;
}

}  // namespace

void SearchServersPage::SaveHtmlReport() {
  Interaction& interaction = around_.interaction;
  if (!state_.Halted()) {
    interaction.ShowMessage(kCompleteSearchFirstMessage);
    return;
  }
  if (state_.results().Count() == 0) {
    interaction.ShowMessage("Found nothing to display.");
    return;
  }
  const auto path =
      interaction.AskSaveFile("Save and open html document", data_dir_, "SearchResult.html");
  if (!path)
    return;
  // The wanted newsgroups the rows have cells for, as many as the required list now counts.
  std::vector<std::string> groups = state_.WantedGroups();
  groups.resize(std::min(groups.size(), static_cast<size_t>(around_.required_list.Count())));
  const std::vector<ResultRow> rows = state_.Rows();
  const WriteResult written = WriteFileReplacing(*path, HtmlReport(rows, groups));
  if (!written.ok) {
    // Nothing new was written (the previous file, if any, is whole): opening it would show a
    // report that is not this one.
    interaction.ShowMessage(SaveFailedMessage(*path, written.error));
    return;
  }
  interaction.OpenAddress(*path);
}

void SearchServersPage::SaveResultList() {
  Interaction& interaction = around_.interaction;
  const auto path = interaction.AskSaveFile("Save As", data_dir_, "testresult.txt");
  if (!path)
    return;
  const WriteResult written = WriteLinesFile(*path, state_.results().Lines());
  if (!written.ok)
    interaction.ShowMessage(SaveFailedMessage(*path, written.error));
}

}  // namespace orvandel
