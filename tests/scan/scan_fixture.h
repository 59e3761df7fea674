// A real window offscreen over a scripted fake NNTP server, for the scan tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/fake_nntp_server.h"
#include "tests/support/gui_test.h"
#include "tests/support/program_threads.h"

namespace orvandel::test_support {

// A distinct spelling of 127.0.0.1 for each `k` (leading zeros of the last part), so that the
// servers of a list can be told apart while every connection goes to the loopback address.
inline std::string LoopbackName(int k) {
  return "127.0.0." + std::string(k, '0') + "1";
}

inline std::vector<std::string> LoopbackNames(int count) {
  std::vector<std::string> names;
  for (int k = 0; k < count; ++k)
    names.push_back(LoopbackName(k));
  return names;
}

// `count` servers, every other one spelled "127.0.0.1" and "127.1": a long list of the loopback
// address with a block of results per server.
inline std::vector<std::string> AlternatingLoopback(int count) {
  std::vector<std::string> names;
  for (int k = 0; k < count; ++k)
    names.push_back(k % 2 == 0 ? "127.0.0.1" : "127.1");
  return names;
}

// A server that greets with 200 and answers GROUP for `groups` with "211 1500 1000 2622 name".
inline NntpScript AnsweringScript(const std::vector<std::string>& groups,
                                  const std::string& banner = "news.test ready") {
  NntpScript script;
  script.greeting = FakeLine("200 " + banner);
  for (const auto& name : groups)
    script.groups[name] = FakeLine("211 1500 1000 2622 " + name);
  return script;
}

// Texts recorded from any thread.
class TextLog {
 public:
  void Add(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.push_back(text);
  }
  std::vector<std::string> Texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};

class ScanWindow {
 public:
  explicit ScanWindow(std::vector<NntpScript> scripts)
      : server(std::move(scripts)),
        fixture(server.port()),
        window(fixture.Open()),
        page(window.searchServersPage),
        servers(window.findServersPage),
        threads_at_open_(ProgramThreadCount()) {
    // Directly on the thread that sets the text: the widget shows only the latest of a burst.
    QObject::connect(&page.scanStatusLabel, &SyncLabel::TextSet,
                     [this](const std::string& text) { status_texts.Add(text); });
  }

  // Puts `hosts` in the server list, `groups` in the required list, and the two settings.
  void Prepare(const std::vector<std::string>& hosts, const std::vector<std::string>& groups,
               const std::string& timeout = "1", const std::string& connections = "3") {
    servers.serverList.Replace(hosts);
    window.defineNewsgroupsPage.requiredList.Replace(groups);
    page.timeoutField.setText(QString::fromStdString(timeout));
    page.connectionsField.setText(QString::fromStdString(connections));
  }

  void Start() { page.startButton.click(); }

  // Whether no conversation of the scan runs and none waits to be reported (nor a fake server's
  // conversation): whatever they were going to write is written.
  bool NoWorkerRuns() { return page.ScanIdle() && ProgramThreadCount() <= threads_at_open_; }
  bool WaitWorkersEnded(int ms = 20000) {
    return WaitUntil([&] { return NoWorkerRuns(); }, ms);
  }

  // Waits until the scan status label reads "Stopped ", every connection is closed and every
  // worker has ended.
  bool WaitStopped(int ms = 20000) {
    return WaitUntil([&] { return page.scanStatusLabel.Text() == "Stopped "; }, ms) &&
           server.WaitAllClosed(ms) && WaitWorkersEnded(ms);
  }

  // Selects line `index` of the server list box and presses "Del", as the user does.
  void PressDel(int index) {
    servers.serverListBox.Select(index);
    servers.deleteServerButton.click();
  }

  // Activates line `index` of `list` as a double click or Enter does.
  static void Activate(ListBox& list, int index) {
    list.Flush();
    emit list.activated(list.model()->index(index, 0));
  }

  // The results lines with each head line's speed text replaced by "#", which varies by run.
  std::vector<std::string> ResultLines() {
    std::vector<std::string> lines = page.resultsList.Lines();
    for (auto& line : lines) {
      const size_t speed = line.find("     Speed");
      const size_t unit = line.find(" k/sec   post: ");
      if (speed != std::string::npos && unit != std::string::npos) {
        line.replace(speed + 10, unit - speed - 10, "#");
      }
    }
    return lines;
  }

  // Presses "Del. unresponsive  servers" and returns the servers it took out of the server list
  // (those the last probes marked unresponsive), in list order.
  std::vector<std::string> PruneUnresponsive() {
    const std::vector<std::string> before = servers.serverListBox.Lines();
    page.pruneButton.click();
    std::vector<std::string> after = servers.serverListBox.Lines();
    std::vector<std::string> dropped;
    size_t kept = 0;
    for (const std::string& host : before) {
      if (kept < after.size() && after[kept] == host)
        ++kept;
      else
        dropped.push_back(host);
    }
    return dropped;
  }

  // The result row a report shows for server `position`; empty past the last one.
  ResultRow RowAt(size_t position) {
    const std::vector<ResultRow> rows = page.state().Rows();
    return position < rows.size() ? rows[position] : ResultRow();
  }

  // The address each results line opens ("Go to selection"), in line order.
  std::vector<std::string> LineAddresses() {
    std::vector<std::string> addresses;
    while (const auto address = page.state().AddressOfLine(static_cast<int>(addresses.size())))
      addresses.push_back(*address);
    return addresses;
  }

  FakeNntpServer server;  // first: outlives the window's workers
  TextLog status_texts;   // every text of the scan status label; outlives the window
  WindowFixture fixture;
  MainWindow& window;
  SearchServersPage& page;   // the page the scan runs on
  FindServersPage& servers;  // the page of the server list

 private:
  int threads_at_open_;  // the program's threads before any worker started
};

}  // namespace orvandel::test_support
