#include "app/net/conversation_batch.h"

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <atomic>
#include <utility>

#include "app/net/conversation_engine.h"

namespace orvandel {

// One conversation's part in the batch: whether it holds a place, and the pacing of its
// connection attempt. Lives in the conversation's coroutine.
class ConversationBatch::Seat final : public ConnectPacer {
 public:
  explicit Seat(ConversationBatch& batch) : batch_(batch) {}
  Seat(const Seat&) = delete;
  Seat& operator=(const Seat&) = delete;

  std::chrono::milliseconds grace() const override { return batch_.limits_.grace; }

  void Waited() override EXCLUDES(batch_.mutex_) {
    {
      MutexLock lock(batch_.mutex_);
      if (!holds)
        return;
      // Without room among the waiting attempts it keeps its place until room is made.
      batch_.overdue_.push_back(this);
      batch_.WaitOverdueLocked();
    }
    batch_.ClaimMore();
  }

  asio::awaitable<bool> Answered(AsyncLineConnection& connection) override EXCLUDES(batch_.mutex_) {
    {
      MutexLock lock(batch_.mutex_);
      if (!waits)
        co_return true;
      waits = false;
      --batch_.waiting_;
      if (batch_.stopped_)
        co_return false;
      // Answered attempts were claimed before any server not yet claimed: they come first.
      if (batch_.answered_.empty() && batch_.holding_ < batch_.limits_.conversations) {
        holds = true;
        ++batch_.holding_;
        batch_.most_holding_ = std::max(batch_.most_holding_, batch_.holding_);
        co_return true;
      }
      batch_.answered_.push_back(this);
    }
    const bool woken = co_await connection.AwaitWake();
    MutexLock lock(batch_.mutex_);
    std::erase(batch_.answered_, this);  // when the wait ended by an abort
    co_return woken&& holds;
  }

  void Unanswered() override EXCLUDES(batch_.mutex_) {
    {
      MutexLock lock(batch_.mutex_);
      std::erase(batch_.overdue_, this);
      if (!waits)
        return;
      waits = false;
      --batch_.waiting_;
      batch_.WaitOverdueLocked();
    }
    batch_.ClaimMore();
  }

  ConversationBatch& batch_;
  // Whether the conversation holds one of the places; it does from its claim.
  bool holds GUARDED_BY(batch_.mutex_) = true;
  // Whether its attempt waits among the waiting attempts, without a place.
  bool waits GUARDED_BY(batch_.mutex_) = false;
  AsyncLineConnection::Handle handle GUARDED_BY(batch_.mutex_);  // to abort it
  size_t index GUARDED_BY(batch_.mutex_) = 0;  // where it stands in the batch's seats_
};

std::shared_ptr<ConversationBatch> ConversationBatch::Start(ConversationEngine& engine, Claim claim,
                                                            BatchLimits limits, Body body,
                                                            std::function<void()> done) {
  auto batch = std::make_shared<ConversationBatch>(Key{}, engine, std::move(claim), limits,
                                                   std::move(body), std::move(done));
  batch->ClaimMore();
  batch->FinishIfOver();
  return batch;
}

std::shared_ptr<ConversationBatch> ConversationBatch::Start(ConversationEngine& engine,
                                                            size_t count, BatchLimits limits,
                                                            Body body, std::function<void()> done) {
  auto next = std::make_shared<std::atomic<size_t>>(0);
  Claim claim = [next, count]() -> std::optional<size_t> {
    const size_t position = next->fetch_add(1);
    if (position >= count) {
      next->store(count);  // never wraps, however often it is asked
      return std::nullopt;
    }
    return position;
  };
  return Start(engine, std::move(claim), limits, std::move(body), std::move(done));
}

ConversationBatch::ConversationBatch(Key, ConversationEngine& engine, Claim claim,
                                     BatchLimits limits, Body body, std::function<void()> done)
    : engine_(engine),
      claim_(std::move(claim)),
      limits_(limits),
      body_(std::move(body)),
      done_(std::move(done)) {}

void ConversationBatch::Stop() {
  std::vector<AsyncLineConnection::Handle> handles;
  {
    MutexLock lock(mutex_);
    stopped_ = true;
    for (Seat* seat : seats_) {
      seat->batch_.mutex_.AssertHeld();  // the seats are this batch's
      handles.push_back(seat->handle);
    }
  }
  for (const AsyncLineConnection::Handle& handle : handles)
    handle.Abort();
  FinishIfOver();
}

bool ConversationBatch::stopped() const {
  MutexLock lock(mutex_);
  return stopped_;
}

bool ConversationBatch::finished() const {
  MutexLock lock(mutex_);
  return OverLocked();
}

size_t ConversationBatch::running() const {
  MutexLock lock(mutex_);
  return running_;
}

int32_t ConversationBatch::most_holding() const {
  MutexLock lock(mutex_);
  return most_holding_;
}

int32_t ConversationBatch::most_waiting() const {
  MutexLock lock(mutex_);
  return most_waiting_;
}

size_t ConversationBatch::ReserveLocked() {
  size_t reserved = 0;
  while (!stopped_ && holding_ + static_cast<int32_t>(answered_.size()) < limits_.conversations) {
    ++holding_;
    ++running_;
    ++reserved;
  }
  return reserved;
}

void ConversationBatch::ClaimMore() {
  size_t reserved = 0;
  {
    MutexLock lock(mutex_);
    reserved = ReserveLocked();
  }
  // The places are held while the claims are made, so conversations ending meanwhile claim
  // after these.
  for (; reserved > 0; --reserved) {
    const std::optional<size_t> claimed = claim_();
    if (!claimed)
      break;
    {
      MutexLock lock(mutex_);
      most_holding_ = std::max(most_holding_, holding_);
    }
    asio::io_context& loop = engine_.loops().Next();
    asio::co_spawn(loop, Converse(shared_from_this(), *claimed, loop), asio::detached);
  }
  if (reserved == 0)
    return;
  {
    MutexLock lock(mutex_);
    ran_out_ = true;
    holding_ -= static_cast<int32_t>(reserved);
    running_ -= reserved;
  }
  FinishIfOver();
}

asio::awaitable<void> ConversationBatch::Converse(std::shared_ptr<ConversationBatch> self,
                                                  size_t position, asio::io_context& loop) {
  Seat seat(*self);
  {
    AsyncLineConnection connection(loop, self->engine_.lookups(), &seat);
    bool stopped = false;
    {
      MutexLock lock(self->mutex_);
      seat.batch_.mutex_.AssertHeld();
      seat.index = self->seats_.size();
      seat.handle = connection.handle();
      self->seats_.push_back(&seat);
      stopped = self->stopped_;
    }
    if (stopped)
      connection.Abort();  // a Stop that came before the seat was listed could not abort it
    try {
      co_await self->body_(position, connection);
    } catch (...) {
      // A conversation that fails for want of memory ends as a failed one; the batch goes on.
    }
  }
  self->Ended(seat);
}

void ConversationBatch::WaitOverdueLocked() {
  while (!overdue_.empty() && waiting_ < limits_.waiting_attempts) {
    Seat* seat = overdue_.front();
    overdue_.pop_front();
    seat->batch_.mutex_.AssertHeld();
    seat->holds = false;
    seat->waits = true;
    --holding_;
    ++waiting_;
  }
  most_waiting_ = std::max(most_waiting_, waiting_);
}

void ConversationBatch::SeatWaitingLocked() {
  while (!answered_.empty() && holding_ < limits_.conversations) {
    Seat* seat = answered_.front();
    answered_.pop_front();
    seat->batch_.mutex_.AssertHeld();
    seat->holds = true;
    ++holding_;
    seat->handle.Wake();
  }
  most_holding_ = std::max(most_holding_, holding_);
}

void ConversationBatch::Ended(Seat& seat) {
  std::vector<size_t> claimed;
  {
    MutexLock lock(mutex_);
    seat.batch_.mutex_.AssertHeld();
    // The last seat takes the place of the one that goes.
    Seat* last = seats_.back();
    last->batch_.mutex_.AssertHeld();
    last->index = seat.index;
    seats_[seat.index] = last;
    seats_.pop_back();
    std::erase(answered_, &seat);
    std::erase(overdue_, &seat);
    if (seat.holds)
      --holding_;
    if (seat.waits)
      --waiting_;
    --running_;
    WaitOverdueLocked();
    SeatWaitingLocked();
  }
  ClaimMore();
  FinishIfOver();
}

bool ConversationBatch::OverLocked() const {
  return running_ == 0 && (stopped_ || ran_out_);
}

void ConversationBatch::FinishIfOver() {
  {
    MutexLock lock(mutex_);
    if (done_called_ || !OverLocked())
      return;
    done_called_ = true;
  }
  if (done_)
    done_();
}

}  // namespace orvandel
