// What INN cannot be made to do, through the real window against scripted servers on 127.0.0.1:
// a TLS handshake that stalls (it ends at once on "Stop", in the scan and in the discovery),
// bytes that are no TLS, a reset in the handshake, and entries that name no server — each
// logged as an unknown host is, the list keeping every entry as written.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/groups/discovery_support.h"
#include "tests/support/fake_nntps_server.h"

namespace orvandel::testing {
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
  Quorvane& OpenWith(const Lines& entries) {
    fixture = std::make_unique<WindowFixture>();
    std::string list;
    for (const std::string& entry : entries)
      list += entry + "\r\n";
    WriteBytes(fixture->dir.File("servers.txt"), list);
    WriteBytes(fixture->dir.File("groups.txt"), "alt.test\r\n");
    Quorvane& opened = fixture->Open();
    NoteThreads();
    opened.list5.Replace({"alt.test"});
    return opened;
  }

  void StartScan(const char* timeout_seconds, const char* connections) {
    window().textField6.setText(timeout_seconds);
    window().textField7.setText(connections);
    window().button10.click();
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
  ASSERT_TRUE(WaitUntil([&] { return window().label29.Text() == "Stopped "; }, 30000));
  EXPECT_EQ(window().list6.Lines(),
            (Lines{entries[0] + "   server not found", entries[1] + "   server not found",
                   entries[2] + "   server not found", entries[3] + "   server not found",
                   entries[4] + "   server not found", entries[5] + "   found 1 newsgroups"}));
  EXPECT_EQ(window().list4.Lines(), entries);
  ASSERT_EQ(window().list1.Count(), 5);
  EXPECT_EQ(window().list1.Lines()[2],
            "TLSv1.3, certificate not verified for 127.0.0.1: self-signed");
  window().button9.click();  // pruning keeps the one that answered, as written
  EXPECT_EQ(window().list4.Lines(), Lines{entries[5]});
}

TEST_F(TlsFaults, AStalledHandshakeEndsAtOnceOnStop) {
  FakeNntpsServer stalling(WithHandshake(FakeHandshake::kStall));
  OpenWith({TlsEntry(stalling), TlsEntry(stalling)});
  StartScan("0", "2");  // no time-out: only "Stop" ends the handshakes
  AwaitHandshakes(stalling, 2);
  EXPECT_EQ(stalling.ended(), 0);
  const auto stop = Clock::now();
  window().button11.click();
  EXPECT_EQ(window().label29.Text(), "Stopped ");
  EXPECT_TRUE(WaitUntil([&] { return stalling.ended() == 2 && WorkersEnded(); }, 2000));
  EXPECT_LT(Clock::now() - stop, std::chrono::seconds(2));
  // A failure after "Stop" is not logged.
  EXPECT_EQ(window().list6.Count(), 0);
  EXPECT_EQ(window().list4.Count(), 2);
}

TEST_F(TlsFaults, TheDiscoverysStalledHandshakeEndsAtOnceOnStop) {
  FakeNntpsServer stalling(WithHandshake(FakeHandshake::kStall));
  Quorvane& w = OpenWith({TlsEntry(stalling)});
  InDialog([&](UpdateGroupsDialog& dialog) {
    w.sec.setText("0");
    Press(dialog, "Find groups");
    AwaitHandshakes(stalling, 1);
    Press(dialog, "Stop");
    EXPECT_TRUE(WaitUntil([&] { return stalling.ended() == 1 && WorkersEnded(); }, 2000));
    EXPECT_EQ(w.groups.Count(), 0);
    Press(dialog, "Ok");
  });
}

TEST_F(TlsFaults, TheDiscoveryAsksATlsServer) {
  FakeNntpsServer good(WithHandshake(FakeHandshake::kComplete));
  Quorvane& w = OpenWith({TlsEntry(good), "127.0.0.1:0"});
  InDialog([&](UpdateGroupsDialog& dialog) {
    w.days.setText("10");
    FindGroups(dialog, 10000);
    EXPECT_EQ(w.groups.Lines(), Lines{"alt.tls.new"});
    Press(dialog, "Ok");
  });
  EXPECT_EQ(good.handshakes(), 1);
}

}  // namespace
}  // namespace orvandel::testing
