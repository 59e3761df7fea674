// Saving results: the HTML report and the result list file.
#include <algorithm>
#include <string>
#include <vector>

#include "app/io/lines_file.h"
#include "app/scan/html_report.h"
#include "app/shell/quorvane.h"

namespace orvandel {

namespace {

// The message for a save the user asked for that failed.
std::string SaveFailedMessage(const std::string& path, const std::string& reason) {
  return "Could not save " + path + ": " + reason;
}

}  // namespace

void Quorvane::button19_actionPerformed() {
  if (!scanState.Halted()) {
    popup("You have to complete a search session first.");
    return;
  }
  if (list1.Count() == 0) {
    popup("Found nothing to display.");
    return;
  }
  const auto path =
      interaction().AskSaveFile("Save and open html document", dataDir, "SearchResult.html");
  if (!path)
    return;
  // The wanted newsgroups the rows have cells for, as many as the required list now counts.
  std::vector<std::string> groups = scanState.WantedGroups();
  groups.resize(std::min(groups.size(), static_cast<size_t>(list5.Count())));
  const std::vector<ResultRow> rows = scanState.Rows();
  const WriteResult written = WriteFileReplacing(*path, HtmlReport(rows, groups));
  if (!written.ok) {
    // Nothing new was written (the previous file, if any, is whole): opening it would show a
    // report that is not this one.
    popup(SaveFailedMessage(*path, written.error));
    return;
  }
  interaction().OpenAddress(*path);
}

void Quorvane::menuItem8_actionPerformed() {
  const auto path = interaction().AskSaveFile("Save As", dataDir, "testresult.txt");
  if (!path)
    return;
  const WriteResult written = WriteLinesFile(*path, list1.Lines());
  if (!written.ok)
    popup(SaveFailedMessage(*path, written.error));
}

}  // namespace orvandel
