#include "app/transport/line_connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

#include "tests/support/loopback_resolver.h"
#include "tests/support/loopback_server.h"

namespace orvandel {
namespace {

using test_support::LoopbackResolver;
using test_support::LoopbackServer;
using test_support::Peer;
using Clock = std::chrono::steady_clock;

TEST(LineConnection, ReadsLinesOfEveryEndStyleAndALastLineWithoutEnd) {
  LoopbackServer server([](Peer& peer) {
    // Pieces split inside a CR LF and inside a line.
    peer.Send("200 hello\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.Send("\nsec");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));
}

TEST(LineConnection, NegativeTimeoutFailsEveryRead) {
  LoopbackServer server([](Peer& peer) {
    peer.Send("200 hi\r\n");
    peer.WaitForClose();
  });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  connection.SetReadTimeout(-1000);
  std::string line;
  EXPECT_EQ(connection.ReadLine(&line), LineConnection::Read::kError);
}

TEST(LineConnection, AnyLongTimeOutWaitsForTheLine) {
  // The deadline of a time-out far beyond the clock's range must not wrap into the past.
  const std::vector<int64_t> timeouts_ms = {
      int64_t{INT32_MAX} * 1000,  // the largest the window's seconds field gives
      INT64_MAX / 1000,
      INT64_MAX,
  };
  for (const int64_t timeout_ms : timeouts_ms) {
    SCOPED_TRACE(timeout_ms);
    LoopbackServer server([](Peer& peer) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      peer.Send("200 late\r\n");
      peer.WaitForClose();
    });
    LineConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
    connection.SetReadTimeout(timeout_ms);
    std::string line;
    EXPECT_EQ(connection.ReadLine(&line), LineConnection::Read::kLine);
    EXPECT_EQ(line, "200 late");
  }
}

TEST(LineConnection, LineOverOneMebibyteFailsTheRead) {
  constexpr size_t kLimit = LineConnection::kMaxLineBytes;
  struct Case {
    const char* what;
    std::string bytes;
    LineConnection::Read read;
  };
  const std::vector<Case> cases = {
      {"no line end", std::string(kLimit + 10, 'x'), LineConnection::Read::kError},
      {"one byte over, with its line end", std::string(kLimit + 1, 'x') + "\r\n",
       LineConnection::Read::kError},
      {"at the limit", std::string(kLimit, 'x') + "\r\n", LineConnection::Read::kLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server([&c](Peer& peer) {
      peer.Send(c.bytes);  // in one piece, so the line end comes with the line
      peer.WaitForClose();
    });
    LineConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
    connection.SetReadTimeout(5000);
    std::string line;
    EXPECT_EQ(connection.ReadLine(&line), c.read);
    connection.Close();
  }
}

// Where a reply's status line is due, NNTP's bound (512 bytes with the line end) holds with room
// to spare, and the lines after it keep the limit of every line. A status line over its limit
// fails as an over-long line does: it cannot be passed over, so the reads after it fail too.
TEST(LineConnection, AStatusLineOverItsLimitFailsAsAnOverLongLineDoes) {
  constexpr size_t kStatus = LineConnection::kMaxStatusLineBytes;
  const std::string text_line(LineConnection::kMaxLineBytes, 't');
  struct Case {
    const char* what;
    std::string status;          // sent first, then `text_line` with its line end
    LineConnection::Read first;  // what the status line's read gives
    LineConnection::Read next;   // and the plain read after it
  };
  const std::vector<Case> cases = {
      {"at the limit", std::string(kStatus, 's') + "\r\n", LineConnection::Read::kLine,
       LineConnection::Read::kLine},
      {"one byte over, with its line end", std::string(kStatus + 1, 's') + "\r\n",
       LineConnection::Read::kError, LineConnection::Read::kError},
      {"one byte over, ended by a lone CR", std::string(kStatus + 1, 's') + "\r",
       LineConnection::Read::kError, LineConnection::Read::kError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server([&](Peer& peer) {
      peer.Send(c.status + text_line + "\r\n");
      peer.WaitForClose();
    });
    LineConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
    connection.SetReadTimeout(5000);
    std::string line;
    EXPECT_EQ(connection.ReadStatusLine(&line), c.first);
    if (c.first == LineConnection::Read::kLine) {
      EXPECT_EQ(line, c.status.substr(0, kStatus));
    }
    EXPECT_EQ(connection.ReadLine(&line), c.next);
    if (c.next == LineConnection::Read::kLine) {
      EXPECT_EQ(line, text_line);
    }
    connection.Close();
  }
}

// The system reports a reset to the first call that meets it and an end to later receives; the
// connection still reads the bytes sent before it, and then fails every read. An orderly end
// stays an end.
TEST(LineConnection, AResetFailsEveryLaterReadAnOrderlyEndDoesNot) {
  struct Case {
    const char* what;
    bool reset;
    bool send_first;  // a command is sent after the reset has arrived, before the next read
    LineConnection::Read after;
  };
  const std::vector<Case> cases = {
      {"reset, read twice", true, false, LineConnection::Read::kError},
      {"reset, a send, then a read", true, true, LineConnection::Read::kError},
      {"orderly end, read twice", false, false, LineConnection::Read::kEnd},
      {"orderly end, a send, then a read", false, true, LineConnection::Read::kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server([&c](Peer& peer) {
      peer.Send("200 ok\r\n");
      if (c.reset) {
        peer.ReadLine();  // the client has read the line when it sends this
        linger hard{1, 0};
        ::setsockopt(peer.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      } else {
        ::shutdown(peer.fd(), SHUT_WR);
        peer.WaitForClose();
      }
    });
    LineConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
    connection.SetReadTimeout(5000);
    std::string line;
    ASSERT_EQ(connection.ReadLine(&line), LineConnection::Read::kLine);
    EXPECT_EQ(line, "200 ok");
    if (c.reset)
      connection.SendLine("ack");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reset or end arrives
    if (c.send_first)
      connection.SendLine("group alt.test");
    EXPECT_EQ(connection.ReadLine(&line), c.after);
    EXPECT_EQ(connection.ReadLine(&line), c.after);
  }
}

TEST(LineConnection, AbortFromAnotherThreadWakesABlockedRead) {
  LoopbackServer server([](Peer& peer) { peer.WaitForClose(); });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  connection.SetReadTimeout(0);  // would wait forever
  std::thread stopper([&connection] {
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
    socklen_t len = sizeof addr;
    ::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    for (auto& filler : fillers_) {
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
  stopper.join();
  // Aborted before it starts: no attempt is made.
  LineConnection early;
  early.Abort();
  EXPECT_FALSE(early.Connect("127.0.0.1", listener.port()));
}

TEST(LineConnection, OnlyEntriesThatCouldNameAHostAreLookedUp) {
  using namespace std::string_literals;
  LoopbackServer server([](Peer& peer) { peer.WaitForClose(); });
  struct Case {
    std::string entry;
    bool looked_up;
  };
  const std::vector<Case> cases = {
      {"news.example.org", true},
      {"news-1.my_isp.example.", true},
      {"127.0.0.01", true},
      {"::1", true},
      {"fe80::1%lo", true},
      {"::ffff:127.0.0.1", true},
      {"NEWS.Example.ORG", true},
      {"caf\xe9.example", true},
      {"127.0.7.1\0evil.example"s, false},
      {"\0"s, false},
      {"", false},
      {"news example.org", false},
      {"news.example.org\t", false},
      {"news.example.org\r", false},
      {"news\x7f.example", false},
      {"*", false},
      {"[::1]", false},
      {"news.example.org/alt.test", false},
      {"user@news.example.org", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.entry));
    LoopbackResolver resolver(server.port());
    LineConnection connection(resolver.Function());
    EXPECT_EQ(connection.Connect(c.entry, 119), c.looked_up);
    EXPECT_EQ(resolver.asked,
              c.looked_up ? std::vector<std::string>{c.entry} : std::vector<std::string>{});
  }
}

TEST(LineConnection, UnknownHostAndClosedPortFail) {
  LineConnection unknown([](const std::string&, uint16_t) { return std::vector<SocketAddress>{}; });
  EXPECT_FALSE(unknown.Connect("no-such-host", 119));
  // A port that was just free on loopback refuses.
  uint16_t port;
  {
    LoopbackServer probe([](Peer&) {});
    port = probe.port();
  }
  LineConnection refused;
  EXPECT_FALSE(refused.Connect("127.0.0.1", port));
}

// Reads one line on a thread of its own, so a read that never ends fails the test instead of
// hanging it (the connection is then aborted).
LineConnection::Read ReadWithin(LineConnection& connection, std::string* line,
                                std::chrono::seconds limit) {
  auto read = std::async(std::launch::async, [&] { return connection.ReadLine(line); });
  if (read.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << "the read did not end";
    connection.Abort();
  }
  return read.get();
}

TEST(LineConnection, TheTimeOutBoundsTheWholeLine) {
  struct Case {
    const char* what;
    int bytes;  // sent one by one after "200 ", then CR LF; -1: without end
    std::chrono::milliseconds gap;
    LineConnection::Read read;
  };
  // Every gap is shorter than the 400 ms time-out.
  const std::vector<Case> cases = {
      {"a byte every 100 ms, without end", -1, std::chrono::milliseconds(100),
       LineConnection::Read::kError},
      {"a byte every 10 ms, without end", -1, std::chrono::milliseconds(10),
       LineConnection::Read::kError},
      {"three bytes that complete the line in time", 3, std::chrono::milliseconds(50),
       LineConnection::Read::kLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> done{false};
    LoopbackServer server([&](Peer& peer) {
      peer.Send("200 ");
      for (int sent = 0; !done.load() && sent != c.bytes; ++sent) {
        std::this_thread::sleep_for(c.gap);
        peer.Send("x");
      }
      peer.Send("\r\n");
      peer.WaitForClose();
    });
    LineConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
    connection.SetReadTimeout(400);
    std::string line;
    EXPECT_EQ(ReadWithin(connection, &line, std::chrono::seconds(20)), c.read);
    if (c.read == LineConnection::Read::kLine) {
      EXPECT_EQ(line, "200 xxx");
    }
    done.store(true);
    connection.Close();
  }
}

TEST(LineConnection, AbortEndsAReadInsideALongLine) {
  // Bytes keep coming, never a line end, and never long enough to pass the line limit soon.
  std::atomic<bool> done{false};
  LoopbackServer server([&](Peer& peer) {
    while (!done.load()) {
      peer.Send(std::string(64, 'x'));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  LineConnection connection;
  ASSERT_TRUE(connection.Connect("127.0.0.1", server.port()));
  connection.SetReadTimeout(0);
  std::thread stopper([&connection] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    connection.Abort();
  });
  std::string line;
  EXPECT_EQ(ReadWithin(connection, &line, std::chrono::seconds(20)), LineConnection::Read::kError);
  stopper.join();
  done.store(true);
}

}  // namespace
}  // namespace orvandel
