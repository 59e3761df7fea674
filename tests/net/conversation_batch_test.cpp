// Batches of conversations on the engine: servers claimed in list order under the two limits
// (places in conversation; attempts that wait for an answer), and Stop ending them all at once.
#include "app/net/conversation_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <asio/use_awaitable.hpp>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "app/net/conversation_engine.h"
#include "app/scan/probe_conversation.h"
#include "tests/support/fake_nntp_server.h"
#include "tests/support/silent_address.h"

namespace orvandel {
namespace {

using test_support::FakeNntpServer;
using test_support::NntpScript;
using test_support::SilentAddress;
using Clock = std::chrono::steady_clock;

// Probes a list of ports on 127.0.0.1 as a batch and records what happened.
class ProbeBatch {
 public:
  ProbeBatch(ConversationEngine& engine, std::vector<uint16_t> ports, BatchLimits limits,
             int64_t timeout_ms)
      : ports_(std::move(ports)), outcomes_(ports_.size(), ProbeOutcome::kHalted) {
    batch_ = engine.Start(
        ports_.size(), limits,
        [this, timeout_ms](size_t position,
                           AsyncLineConnection& connection) -> asio::awaitable<void> {
          {
            std::lock_guard<std::mutex> lock(mutex_);
            claimed_.push_back(position);
          }
          ProbeRequest request;
          request.host = "127.0.0.1";
          request.port = ports_[position];
          request.read_timeout_ms = timeout_ms;
          const ProbeResult result = co_await ProbeOn(connection, request, [] { return false; });
          std::lock_guard<std::mutex> lock(mutex_);
          outcomes_[position] = result.outcome;
          ended_at_.push_back(Clock::now());
        },
        [this] { done_.set_value(); });
  }

  bool Done(int ms) {
    return done_future_.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
  }
  ConversationBatch& batch() { return *batch_; }
  std::vector<size_t> claimed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return claimed_;
  }
  std::vector<ProbeOutcome> outcomes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return outcomes_;
  }

 private:
  const std::vector<uint16_t> ports_;
  std::mutex mutex_;
  std::vector<size_t> claimed_;
  std::vector<ProbeOutcome> outcomes_;
  std::vector<Clock::time_point> ended_at_;
  std::promise<void> done_;
  std::future<void> done_future_ = done_.get_future();
  std::shared_ptr<ConversationBatch> batch_;
};

TEST(ConversationBatch, ClaimsInListOrderAndHoldsAtMostTheSetNumberOfConversations) {
  ConversationEngine engine(SystemResolve, 3);
  NntpScript slow;
  slow.reply_delay_ms = 40;
  // One place: the list's order exactly; three: never more than three at once. (Conversations
  // claimed together start on different loops, so their first steps may swap.)
  for (const int32_t places : {1, 3}) {
    SCOPED_TRACE(places);
    FakeNntpServer server(slow);
    ProbeBatch probes(engine, std::vector<uint16_t>(8, server.port()),
                      BatchLimits{places, 512, std::chrono::milliseconds(250)}, 5000);
    ASSERT_TRUE(probes.Done(20000));
    std::vector<size_t> claimed = probes.claimed();
    if (places > 1)
      std::sort(claimed.begin(), claimed.end());
    EXPECT_EQ(claimed, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(probes.outcomes(), std::vector<ProbeOutcome>(8, ProbeOutcome::kAnswered));
    EXPECT_EQ(server.connections(), 8);
    EXPECT_EQ(server.max_busy_conversations(), places);
    EXPECT_EQ(probes.batch().most_holding(), places);
  }
}

// Silent addresses first in the list: after their grace they give their places to the servers
// behind them, which answer long before the silent ones reach the time-out; at most the set
// number of attempts waits at once.
TEST(ConversationBatch, AttemptsThatWaitForAnAnswerGiveTheirPlacesBack) {
  ConversationEngine engine(SystemResolve, 2);
  SilentAddress silent;
  ASSERT_TRUE(silent.Silent());
  FakeNntpServer server;
  std::vector<uint16_t> ports(6, silent.port());
  ports.insert(ports.end(), 4, server.port());
  const auto start = Clock::now();
  ProbeBatch probes(engine, ports, BatchLimits{2, 3, std::chrono::milliseconds(100)}, 1500);
  ASSERT_TRUE(probes.Done(20000));
  const auto took = Clock::now() - start;
  std::vector<ProbeOutcome> expected(6, ProbeOutcome::kFailed);
  expected.insert(expected.end(), 4, ProbeOutcome::kAnswered);
  EXPECT_EQ(probes.outcomes(), expected);
  EXPECT_EQ(probes.batch().most_waiting(), 3);
  EXPECT_LE(probes.batch().most_holding(), 2);
  EXPECT_LE(server.max_busy_conversations(), 2);
  // Three rounds of silent addresses waiting the time-out each would take 4.5 s: two do here
  // (three wait while the others hold the places, then the other three).
  EXPECT_LT(took, std::chrono::milliseconds(4400));
}

TEST(ConversationBatch, StopEndsEveryConversationAtOnceAlsoWhileConnecting) {
  ConversationEngine engine(SystemResolve, 2);
  SilentAddress silent;
  ASSERT_TRUE(silent.Silent());
  NntpScript stalling;
  stalling.greeting = test_support::FakeSilence();
  FakeNntpServer stalled(stalling);
  std::vector<uint16_t> ports(20, silent.port());
  ports.insert(ports.begin() + 3, 2, stalled.port());
  // No time-out: only the stop ends them.
  ProbeBatch probes(engine, ports, BatchLimits{4, 8, std::chrono::milliseconds(50)}, 0);
  EXPECT_FALSE(probes.Done(500));
  const auto stopped = Clock::now();
  probes.batch().Stop();
  ASSERT_TRUE(probes.Done(2000));
  EXPECT_LT(Clock::now() - stopped, std::chrono::milliseconds(500));
  EXPECT_TRUE(probes.batch().finished());
  // Servers never claimed stay so.
  EXPECT_LT(probes.claimed().size(), ports.size());
}

TEST(ConversationBatch, NoPlaceClaimsNothingUntilStopped) {
  ConversationEngine engine(SystemResolve, 1);
  FakeNntpServer server;
  ProbeBatch probes(engine, {server.port()}, BatchLimits{0, 8, std::chrono::milliseconds(50)},
                    1000);
  EXPECT_FALSE(probes.Done(200));
  EXPECT_TRUE(probes.claimed().empty());
  probes.batch().Stop();
  EXPECT_TRUE(probes.Done(1000));
}

}  // namespace
}  // namespace orvandel
