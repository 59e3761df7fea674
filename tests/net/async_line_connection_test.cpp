// The engine's line connection against scripted loopback peers: the line rules it shares with
// the blocking LineConnection, the connection attempt bounded by the time-out, and aborts.
#include "app/net/async_line_connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/net/conversation_engine.h"
#include "tests/support/engine_driver.h"
#include "tests/support/loopback_server.h"
#include "tests/support/silent_address.h"

namespace orvandel {
namespace {

using test_support::EngineConversation;
using test_support::LoopbackOnly;
using test_support::LoopbackServer;
using test_support::Peer;
using test_support::RunOnEngine;
using test_support::SilentAddress;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

// What a conversation read: its lines, then how the reading ended.
struct Reading {
  Lines lines;
  LineRead last = LineRead::kLine;
};

// Connects to `port`, then reads lines with `read` until one is not a line.
Reading ReadAll(ConversationEngine& engine, uint16_t port, int64_t timeout_ms) {
  // The connection attempt has its own limit of 5000 ms; `timeout_ms` bounds the reads only. A
  // failed attempt is reported as kError with no lines, just like a first read that fails.
  return RunOnEngine<Reading>(
      engine, [port, timeout_ms](AsyncLineConnection& connection) -> asio::awaitable<Reading> {
        Reading reading;
        if (!co_await connection.Connect("127.0.0.1", port, 5000)) {
          reading.last = LineRead::kError;
          co_return reading;
        }
        connection.SetReadTimeout(timeout_ms);
        std::string line;
        // The result is stored before it is compared, so the value that ends the loop stays in
        // `last` and tells an orderly end from an error.
        while ((reading.last = co_await connection.ReadLine(&line)) == LineRead::kLine)
          reading.lines.push_back(line);
        co_return reading;
      });
}

class AsyncLineConnectionTest : public ::testing::Test {
 protected:
  ConversationEngine engine{LoopbackOnly, 2};
};

TEST_F(AsyncLineConnectionTest, ReadsLinesOfEveryEndStyleAndALastLineWithoutEnd) {
  LoopbackServer server([](Peer& peer) {
    // Pieces split inside a CR LF and inside a line.
    peer.Send("200 hello\r");
    // The pause makes it likely that the CR and its LF arrive in separate receives, so the
    // connection has to carry the CR over from one to the next; otherwise an empty line would show
    // up after "200 hello".
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.Send("\nsec");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.Send("ond\nthird\r\rfifth\xff");
  });
  const Reading reading = ReadAll(engine, server.port(), 5000);
  // Of the two CRs after "third" the first ends it and the second ends an empty line. The last
  // line has no end and is handed over when the peer closes; kEnd comes with the read after it.
  EXPECT_EQ(reading.lines, (Lines{"200 hello", "second", "third", "", "fifth\xff"}));
  EXPECT_EQ(reading.last, LineRead::kEnd);
}

TEST_F(AsyncLineConnectionTest, CountsLinesWithoutKeepingThemByTheSameRules) {
  const std::string long_line(3 * 4096 + 7, 'l');  // over several receives
  LoopbackServer server([&](Peer& peer) {
    peer.Send("215 list\r\n.");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.Send("\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer.Send("\n..\r\n" + long_line + "\n.x\r\n.");
  });
  struct Counts {
    std::vector<size_t> lengths;
    std::vector<bool> dots;
    LineRead last;
  };
  const Counts counts = RunOnEngine<Counts>(
      engine, [port = server.port()](AsyncLineConnection& connection) -> asio::awaitable<Counts> {
        Counts counts;
        co_await connection.Connect("127.0.0.1", port, 5000);
        connection.SetReadTimeout(5000);
        LineBuffer::Counted counted;
        while ((counts.last = co_await connection.CountLine(&counted)) == LineRead::kLine) {
          counts.lengths.push_back(counted.length);
          counts.dots.push_back(counted.dot);
        }
        co_return counts;
      });
  EXPECT_EQ(counts.lengths, (std::vector<size_t>{8, 1, 2, long_line.size(), 2, 1}));
  EXPECT_EQ(counts.dots, (std::vector<bool>{false, true, false, false, false, true}));
  EXPECT_EQ(counts.last, LineRead::kEnd);
}

TEST_F(AsyncLineConnectionTest, LinesOverTheirLimitFailThisReadAndEveryLaterOne) {
  struct Case {
    const char* what;
    std::string sent;
    bool status;  // read as a status line
    bool fails;
  };
  const size_t status_limit = AsyncLineConnection::kMaxStatusLineBytes;
  const size_t line_limit = AsyncLineConnection::kMaxLineBytes;
  const std::vector<Case> cases = {
      {"a status line at its limit", std::string(status_limit, 's') + "\r\n", true, false},
      {"a status line over it", std::string(status_limit + 1, 's') + "\r\n", true, true},
      {"a status line over it, without an end yet", std::string(status_limit + 10, 's'), true,
       true},
      {"a line at the line limit", std::string(line_limit, 'l') + "\r\n", false, false},
      {"a line over it", std::string(line_limit + 1, 'l') + "\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server([&](Peer& peer) {
      peer.Send(c.sent + "next\r\n");
      // Holding the connection open makes sure that an error comes from the length and not from
      // the peer's closing.
      peer.WaitForClose();
    });
    const Reading reading = RunOnEngine<Reading>(
        engine,
        [&, port = server.port()](AsyncLineConnection& connection) -> asio::awaitable<Reading> {
          Reading reading;
          co_await connection.Connect("127.0.0.1", port, 5000);
          connection.SetReadTimeout(2000);
          std::string line;
          // Both reads are made whatever the first returns: after a line over its limit the second
          // must fail too, although "next" has been sent. `last` therefore holds the result of the
          // second read.
          for (int k = 0; k < 2; ++k) {
            if (c.status && k == 0)
              reading.last = co_await connection.ReadStatusLine(&line);
            else
              reading.last = co_await connection.ReadLine(&line);
            if (reading.last == LineRead::kLine)
              reading.lines.push_back(line.substr(0, 4));
          }
          co_return reading;
        });
    if (c.fails) {
      EXPECT_TRUE(reading.lines.empty());  // the next line is not reached either
      EXPECT_EQ(reading.last, LineRead::kError);
    } else {
      EXPECT_EQ(reading.lines.size(), 2u);
      EXPECT_EQ(reading.lines.back(), "next");
    }
  }
}

TEST_F(AsyncLineConnectionTest, TheTimeOutBoundsTheWholeLineHoweverItTrickles) {
  std::atomic<bool> going{true};
  LoopbackServer server([&](Peer& peer) {
    peer.Send("200 ready\r\n");
    while (going.load()) {
      // A byte every 40 ms keeps each gap far below the 300 ms allowed. A timer started anew at
      // each receive would not run out while the peer goes on; one started with the line does so
      // after about seven bytes.
      peer.Send("x");
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  });
  const auto start = Clock::now();
  const Reading reading = ReadAll(engine, server.port(), 300);
  const auto took = Clock::now() - start;
  going.store(false);
  EXPECT_EQ(reading.lines, Lines{"200 ready"});
  EXPECT_EQ(reading.last, LineRead::kError);
  EXPECT_GE(took, std::chrono::milliseconds(280));
  EXPECT_LT(took, std::chrono::seconds(3));
}

TEST_F(AsyncLineConnectionTest, AResetFailsEveryLaterReadAnOrderlyEndDoesNot) {
  for (const bool reset : {true, false}) {
    SCOPED_TRACE(reset ? "reset" : "orderly end");
    LoopbackServer server([reset](Peer& peer) {
      peer.Send("200 ok\r\n");
      if (reset) {
        peer.ReadLine();  // the client has read the line when it sends this
        // Lingering switched on with a time of 0 makes the close drop the connection with an RST
        // instead of the orderly FIN.
        linger hard{1, 0};
        ::setsockopt(peer.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      } else {
        ::shutdown(peer.fd(), SHUT_WR);
        // Only the sending side is shut, which the client sees as the end. The socket stays open
        // until the client leaves, as closing it with "ack" still unread could itself cause a
        // reset.
        peer.WaitForClose();
      }
    });
    const Reading reading = RunOnEngine<Reading>(
        engine,
        [port = server.port()](AsyncLineConnection& connection) -> asio::awaitable<Reading> {
          Reading reading;
          co_await connection.Connect("127.0.0.1", port, 5000);
          connection.SetReadTimeout(5000);
          std::string line;
          if (co_await connection.ReadLine(&line) == LineRead::kLine)
            reading.lines.push_back(line);
          // The reset case needs this: the peer waits for the line before it closes, as a reset
          // sent earlier could discard "200 ok" before it is read.
          co_await connection.SendLine("ack");
          // A timer on the coroutine's own executor suspends only this coroutine; a sleeping
          // thread would hold up the loop that runs it.
          asio::steady_timer pause(co_await asio::this_coro::executor,
                                   std::chrono::milliseconds(50));
          co_await pause.async_wait(asio::use_awaitable);  // the reset or end arrives
          reading.last = co_await connection.ReadLine(&line);
          // A second read says the same.
          if (co_await connection.ReadLine(&line) != reading.last)
            reading.lines.push_back("changed");
          co_return reading;
        });
    EXPECT_EQ(reading.lines, Lines{"200 ok"});
    EXPECT_EQ(reading.last, reset ? LineRead::kError : LineRead::kEnd);
  }
}

TEST_F(AsyncLineConnectionTest, ANegativeTimeOutFailsEveryRead) {
  LoopbackServer server([](Peer& peer) {
    peer.Send("200 hi\r\n");
    peer.WaitForClose();
  });
  // The negative value applies to the reads, not to the attempt, so the failure has to come
  // although a complete line is sent and the peer keeps the connection open.
  const Reading reading = ReadAll(engine, server.port(), -1000);
  EXPECT_TRUE(reading.lines.empty());
  EXPECT_EQ(reading.last, LineRead::kError);
}

// The server time-out bounds the attempt: a silent address fails once it has passed, as a
// refused one does at once; 0 waits as long as the system lets it, until an abort.
TEST_F(AsyncLineConnectionTest, ASilentAddressFailsAtTheTimeOutOrOnAbortWithoutOne) {
  SilentAddress silent;
  ASSERT_TRUE(silent.Silent());
  auto connect = [&](int64_t timeout_ms) {
    // Port and time-out are captured by value because the returned lambda outlives the call to
    // `connect` that made it.
    return [port = silent.port(),
            timeout_ms](AsyncLineConnection& connection) -> asio::awaitable<bool> {
      co_return co_await connection.Connect("127.0.0.1", port, timeout_ms);
    };
  };
  const auto start = Clock::now();
  EXPECT_FALSE(RunOnEngine<bool>(engine, connect(400)));
  const auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(380));
  EXPECT_LT(took, std::chrono::seconds(3));

  EngineConversation<bool> unlimited(engine, connect(0));
  // Still waiting after 800 ms, twice the time that ended the attempt above, so 0 is not taken as
  // a time-out that has already passed.
  EXPECT_FALSE(unlimited.Returns(800));
  const auto aborted = Clock::now();
  unlimited.Abort();
  ASSERT_TRUE(unlimited.Returns(2000));
  EXPECT_LT(Clock::now() - aborted, std::chrono::milliseconds(500));
  EXPECT_FALSE(unlimited.Wait());
}

TEST_F(AsyncLineConnectionTest, AnAbortEndsAReadAtOnce) {
  LoopbackServer server([](Peer& peer) {
    peer.Send("200 ready\r\npart of a line");
    peer.WaitForClose();
  });
  EngineConversation<Reading> reading(
      engine, [port = server.port()](AsyncLineConnection& connection) -> asio::awaitable<Reading> {
        Reading reading;
        co_await connection.Connect("127.0.0.1", port, 5000);
        // With 0 no time-out can end the read of the unfinished line, which leaves the abort as
        // the cause of the error.
        connection.SetReadTimeout(0);
        std::string line;
        while ((reading.last = co_await connection.ReadLine(&line)) == LineRead::kLine)
          reading.lines.push_back(line);
        co_return reading;
      });
  EXPECT_FALSE(reading.Returns(300));
  reading.Abort();
  ASSERT_TRUE(reading.Returns(2000));
  const Reading read = reading.Wait();
  // The part of a line is dropped on an abort, unlike at an orderly end, where a last line without
  // an end is still returned.
  EXPECT_EQ(read.lines, Lines{"200 ready"});
  EXPECT_EQ(read.last, LineRead::kError);
}

TEST(AsyncLineConnection, OnlyEntriesThatCouldNameAHostAreLookedUpAndOffTheLoop) {
  // Guards the two lists below, which the look-up function fills from other threads than the one
  // that checks them.
  std::mutex mutex;
  std::vector<std::string> asked;
  std::vector<std::thread::id> threads;
  ConversationEngine engine(
      [&](const std::string& host, uint16_t port) {
        std::lock_guard<std::mutex> lock(mutex);
        asked.push_back(host);
        threads.push_back(std::this_thread::get_id());
        return test_support::LoopbackOnly(host, port);
      },
      1);
  LoopbackServer server([](Peer& peer) { peer.Send("200 hi\r\n"); });
  std::thread::id loop_thread;
  // The length 8 keeps the NUL and what follows it in the name. The entries with a NUL or a blank
  // must not reach the look-up function, while the numeric address does go through it.
  for (const std::string& host :
       Lines{"news.test", std::string("bad\0name", 8), "a b", "127.0.0.1"}) {
    RunOnEngine<bool>(
        engine,
        [&, host, port = server.port()](AsyncLineConnection& connection) -> asio::awaitable<bool> {
          loop_thread = std::this_thread::get_id();
          co_return co_await connection.Connect(host, port, 5000);
        });
  }
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(asked, (Lines{"news.test", "127.0.0.1"}));
  for (const std::thread::id thread : threads)
    EXPECT_NE(thread, loop_thread);  // a look-up never blocks the loop
}

}  // namespace
}  // namespace orvandel
