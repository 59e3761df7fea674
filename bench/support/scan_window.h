// The real window set up for a benchmark's scan, as a user leaves it before pressing "Start":
// a server list of one entry again and again, the required groups, a 10 s time-out and the
// number of connections. Its data files live in a temporary folder of its own.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/main_window.h"
#include "tests/support/gui_test.h"

namespace orvandel::bench {

struct ScanWindow {
  // `servers` copies of `entry` in the server list, each of its servers on `port` unless `entry`
  // names another; `groups` required; `workers` connections.
  // REQUIRES: a QApplication exists; called on its thread.
  ScanWindow(uint16_t port, const std::string& entry, int servers,
             const std::vector<std::string>& groups, int workers)
      : fixture(port), window(fixture.Open()) {
    window.findServersPage.serverList.Replace(
        std::vector<std::string>(static_cast<size_t>(servers), entry));
    window.defineNewsgroupsPage.requiredList.Replace(groups);
    window.searchServersPage.timeoutField.setText("10");
    window.searchServersPage.connectionsField.setText(QString::number(workers));
  }
  ScanWindow(const ScanWindow&) = delete;
  ScanWindow& operator=(const ScanWindow&) = delete;

  test_support::WindowFixture fixture;  // owns the window, its data folder and its stand-in dialogs
  MainWindow& window;                   // fixture's window
};

}  // namespace orvandel::bench
