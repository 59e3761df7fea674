// TLS faults a real news server cannot be made to show, through the real window against
// scripted servers on 127.0.0.1: a TLS handshake that stalls (it ends at once on "Stop", in the
// scan and in the discovery), bytes that are no TLS, a reset in the handshake, and entries that
// name no server — each logged as an unknown host is, the list keeping every entry as written.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/groups/discovery_support.h"
#include "tests/support/fake_nntps_server.h"

namespace orvandel::test_support {
namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

std::string TlsEntry(const FakeNntpsServer& server) {
  return "nntps://127.0.0.1:" + std::to_string(server.port());
}

NntpsScript WithHandshake(FakeHandshake handshake) {
  NntpsScript script;
  script.handshake = handshake;
  script.groups["alt.test"] = "211 10 1 10 alt.test";
  return script;
}

class TlsFaults : public DiscoveryTest {
 protected:
  // The window with `entries` as its server list.
  MainWindow& OpenWith(const Lines& entries) {
    fixture = std::make_unique<WindowFixture>();
    std::string list;
    for (const std::string& entry : entries)
      list += entry + "\r\n";
    WriteBytes(fixture->dir.File("servers.txt"), list);
    WriteBytes(fixture->dir.File("groups.txt"), "alt.test\r\n");
    MainWindow& opened = fixture->Open();
    NoteThreads();
    opened.defineNewsgroupsPage.requiredList.Replace({"alt.test"});
    return opened;
  }

  void StartScan(const char* timeout_seconds, const char* connections) {
    window().searchServersPage.timeoutField.setText(timeout_seconds);
    window().searchServersPage.connectionsField.setText(connections);
    window().searchServersPage.startButton.click();
  }

  // Waits until `server` has taken `count` connections and the client is well inside its
  // handshake.
  static void AwaitHandshakes(const FakeNntpsServer& server, int count) {
    ASSERT_TRUE(WaitUntil([&] { return server.accepted() >= count; }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
};

TEST_F(TlsFaults, BadHandshakesAndUnreadableEntriesAreLoggedAsNotFoundAndStayListed) {
  FakeNntpsServer junk(WithHandshake(FakeHandshake::kJunk));
  FakeNntpsServer reset(WithHandshake(FakeHandshake::kReset));
  FakeNntpsServer good(WithHandshake(FakeHandshake::kComplete));
  const Lines entries = {TlsEntry(junk), TlsEntry(reset), "127.0.0.1:99999",
                         "[::1]x",       "nntps://",      TlsEntry(good)};
  OpenWith(entries);
  StartScan("5", "1");
  ASSERT_TRUE(WaitUntil(
      [&] { return window().searchServersPage.scanStatusLabel.Text() == "Stopped "; }, 30000));
  EXPECT_EQ(window().searchServersPage.serverLogList.Lines(),
            (Lines{entries[0] + "   server not found", entries[1] + "   server not found",
                   entries[2] + "   server not found", entries[3] + "   server not found",
                   entries[4] + "   server not found", entries[5] + "   found 1 newsgroups"}));
  EXPECT_EQ(window().findServersPage.serverListBox.Lines(), entries);
  ASSERT_EQ(window().searchServersPage.resultsList.Count(), 5);
  EXPECT_EQ(window().searchServersPage.resultsList.Lines()[2],
            "TLSv1.3, certificate not verified for 127.0.0.1: self-signed");
  window()
      .searchServersPage.pruneButton.click();  // pruning keeps the one that answered, as written
  EXPECT_EQ(window().findServersPage.serverListBox.Lines(), Lines{entries[5]});
}

TEST_F(TlsFaults, AStalledHandshakeEndsAtOnceOnStop) {
  FakeNntpsServer stalling(WithHandshake(FakeHandshake::kStall));
  OpenWith({TlsEntry(stalling), TlsEntry(stalling)});
  StartScan("0", "2");  // no time-out: only "Stop" ends the handshakes
  AwaitHandshakes(stalling, 2);
  EXPECT_EQ(stalling.ended(), 0);
  const auto stop = Clock::now();
  window().searchServersPage.stopButton.click();
  EXPECT_EQ(window().searchServersPage.scanStatusLabel.Text(), "Stopped ");
  EXPECT_TRUE(WaitUntil([&] { return stalling.ended() == 2 && WorkersEnded(); }, 2000));
  EXPECT_LT(Clock::now() - stop, std::chrono::seconds(2));
  // A failure after "Stop" is not logged.
  EXPECT_EQ(window().searchServersPage.serverLogList.Count(), 0);
  EXPECT_EQ(window().findServersPage.serverListBox.Count(), 2);
}

TEST_F(TlsFaults, TheDiscoverysStalledHandshakeEndsAtOnceOnStop) {
  FakeNntpsServer stalling(WithHandshake(FakeHandshake::kStall));
  MainWindow& w = OpenWith({TlsEntry(stalling)});
  InDialog([&](UpdateGroupsDialog& dialog) {
    w.defineNewsgroupsPage.updateGroups.timeoutField.setText("0");
    Press(dialog, "Find groups");
    AwaitHandshakes(stalling, 1);
    Press(dialog, "Stop");
    EXPECT_TRUE(WaitUntil([&] { return stalling.ended() == 1 && WorkersEnded(); }, 2000));
    EXPECT_EQ(w.defineNewsgroupsPage.updateGroups.newGroupsList.Count(), 0);
    Press(dialog, "Ok");
  });
}

TEST_F(TlsFaults, TheDiscoveryAsksATlsServer) {
  FakeNntpsServer good(WithHandshake(FakeHandshake::kComplete));
  MainWindow& w = OpenWith({TlsEntry(good), "127.0.0.1:0"});
  InDialog([&](UpdateGroupsDialog& dialog) {
    w.defineNewsgroupsPage.updateGroups.daysField.setText("10");
    FindGroups(dialog, 10000);
    EXPECT_EQ(w.defineNewsgroupsPage.updateGroups.newGroupsList.Lines(), Lines{"alt.tls.new"});
    Press(dialog, "Ok");
  });
  EXPECT_EQ(good.handshakes(), 1);
}

}  // namespace
}  // namespace orvandel::test_support
