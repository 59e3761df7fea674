/*
 * Drives LineConnection over real loopback sockets and checks line splitting, command endings,
 * time-outs, the length limit, aborts and failed connects. Most tests hand a LoopbackServer a
 * script that plays the remote peer while the test body connects, sets a read time-out where it
 * reads, and compares results. Scripts that must not end the stream wait for the client to close,
 * so the read can't finish with kEnd. The abort tests call Abort from a second thread while the
 * main one is blocked.
 */
#include "app/io/line_connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

#include "tests/support/loopback_server.h"

namespace orvandel {
namespace {

using testing::LoopbackServer;
using testing::Peer;
using Clock = std::chrono::steady_clock;

TEST(LineConnection, ReadsLinesOfEveryEndStyleAndALastLineWithoutEnd) {
  LoopbackServer server([](Peer& peer) {
    // Pieces split inside a CR LF and inside a line.
    peer.Send("200 hello\r");
    // The pause lets the CR arrive alone, so the reader has to decide on it before its LF is
    // there. Counting both as separate ends would add an empty line after "200 hello".
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.Send("\nsec");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // "third\r\r" is two line ends, giving "third" and then an empty line. "fifth\xff" has no end
    // and becomes a line when the stream closes; the byte above 127 must come through unchanged.
    peer.Send("ond\nthird\r\rfifth\xff");
  });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  connection.SetReadTimeout(5000);
  std::string line;
  std::vector<std::string> lines;
  while (connection.ReadLine(&line) == LineConnection::Read::kLine)
    lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"200 hello", "second", "third", "", "fifth\xff"}));
  // The loop stops on any result other than kLine, so this read tells a normal end from an error
  // and shows that the end is reported again.
  EXPECT_EQ(connection.ReadLine(&line), LineConnection::Read::kEnd);
}

TEST(LineConnection, SendsCrLfAfterEachCommand) {
  std::promise<std::string> received;
  LoopbackServer server([&received](Peer& peer) {
    std::string lines = peer.ReadLine();
    lines += peer.ReadLine();
    received.set_value(lines);
  });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  EXPECT_TRUE(connection.SendLine("group alt.test"));
  EXPECT_TRUE(connection.SendLine("list"));
  // get() blocks until the peer has read both lines, so the comparison can't run before the data
  // has arrived.
  EXPECT_EQ(received.get_future().get(), "group alt.test\r\nlist\r\n");
}

TEST(LineConnection, ReadTimesOutWithoutData) {
  LoopbackServer server([](Peer& peer) { peer.WaitForClose(); });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  connection.SetReadTimeout(200);
  std::string line;
  const auto start = Clock::now();
  EXPECT_EQ(connection.ReadLine(&line), LineConnection::Read::kError);
  // The lower bound shows that the read really waited; it sits below the 200 ms time-out to leave
  // room for timer inaccuracy.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));
}

TEST(LineConnection, NegativeTimeoutFailsEveryRead) {
  LoopbackServer server([](Peer& peer) {
    // With a line sent, the expected kError comes from the negative time-out and not from a silent
    // peer.
    peer.Send("200 hi\r\n");
    peer.WaitForClose();
  });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  connection.SetReadTimeout(-1000);
  std::string line;
  EXPECT_EQ(connection.ReadLine(&line), LineConnection::Read::kError);
}

TEST(LineConnection, LineOverOneMebibyteFailsTheRead) {
  LoopbackServer server([](Peer& peer) {
    // There is no line end in these bytes, and the peer then holds the connection open, so they
    // can't be returned as a last line without end.
    peer.Send(std::string(LineConnection::kMaxLineBytes + 10, 'x'));
    peer.WaitForClose();
  });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  connection.SetReadTimeout(5000);
  std::string line;
  EXPECT_EQ(connection.ReadLine(&line), LineConnection::Read::kError);
}

TEST(LineConnection, AbortFromAnotherThreadWakesABlockedRead) {
  LoopbackServer server([](Peer& peer) { peer.WaitForClose(); });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  connection.SetReadTimeout(0);  // would wait forever
  std::thread stopper([&connection] {
    // Gives the main thread time to block in ReadLine before the abort comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    connection.Abort();
  });
  std::string line;
  const auto start = Clock::now();
  EXPECT_EQ(connection.ReadLine(&line), LineConnection::Read::kError);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  stopper.join();
}

// A listener on loopback that never accepts, with its queue filled, so a further connect
// waits (its handshake is never answered) until the system gives up.
class FullListener {
 public:
  FullListener() {
    listen_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_.get(), 0);
    // The bind used port 0, so the system chose one; getsockname writes it into addr, which the
    // fillers then connect to.
    socklen_t len = sizeof addr;
    ::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    for (auto& filler : fillers_) {
      // Non-blocking, because a connect that finds the queue full would otherwise hang the
      // constructor.
      filler.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
      ::connect(filler.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  uint16_t port() const { return port_; }

 private:
  UniqueFd listen_;      // never accepts
  UniqueFd fillers_[4];  // fill its queue
  uint16_t port_ = 0;    // where it listens
};

TEST(LineConnection, AbortEndsAConnectThatWouldWait) {
  FullListener listener;
  LineConnection connection;
  std::thread stopper([&connection] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    connection.Abort();
  });
  const auto start = Clock::now();
  EXPECT_FALSE(connection.Connect("127.0.0.1", listener.port()));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  // A std::thread must be joined before it is destroyed, or the program terminates; the thread
  // also holds a reference to connection.
  stopper.join();
  // Aborted before it starts: no attempt is made.
  LineConnection early;
  early.Abort();
  EXPECT_FALSE(early.Connect("127.0.0.1", listener.port()));
}

TEST(LineConnection, UnknownHostAndClosedPortFail) {
  LineConnection unknown;
  // The .invalid top-level domain is reserved and never resolves.
  EXPECT_FALSE(unknown.Connect("no-such-host.invalid", 119));
  // A port that was just free on loopback refuses.
  uint16_t port;
  {
    // The inner block destroys the server before the connect below, leaving the port with no
    // listener.
    LoopbackServer probe([](Peer&) {});
    port = probe.port();
  }
  LineConnection refused;
  EXPECT_FALSE(refused.Connect("127.0.0.1", port));
}

}  // namespace
}  // namespace orvandel
