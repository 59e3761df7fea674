// The conversations of one run over a list of servers (a scan, a discovery): servers are
// claimed in list order, each held as one conversation (a coroutine on one of the engine's
// loops), under two limits:
//   - at most `conversations` servers hold a place at once ("simultaneous connections"): from
//     their claim until their conversation ends;
//   - a connection attempt that has waited `grace` without an answer gives its place back and
//     waits among at most `waiting_attempts` such attempts (as soon as there is room, first come
//     first), so silent addresses (most entries of a harvested list) do not hold the places of
//     servers that answer. An attempt answered later takes a place again before any new claim,
//     waiting for one if none is free.
// Stop() ends every conversation at once: no more claims, every connection aborted.
//
// Thread-safe. The batch lives while any of its conversations runs.
#pragma once

#include "app/net/asio_setup.h"  // before any Asio header

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/base/mutex.h"
#include "app/net/async_line_connection.h"

namespace orvandel {

class ConversationEngine;

// The waiting attempts' limit and the grace every scan uses unless told otherwise; why these:
// docs/dev/conversation-engine.md.
inline constexpr int32_t kDefaultWaitingAttempts = 512;
inline constexpr std::chrono::milliseconds kDefaultAttemptGrace{250};

struct BatchLimits {
  int32_t conversations = 15;  // servers holding a place at once; 0 or less: none is claimed
  // Attempts that have waited `grace` without an answer, at most, beside the conversations.
  int32_t waiting_attempts = kDefaultWaitingAttempts;
  // How long an attempt holds its place before it waits among the waiting attempts.
  std::chrono::milliseconds grace = kDefaultAttemptGrace;
};

class ConversationBatch : public std::enable_shared_from_this<ConversationBatch> {
 public:
  // The conversation with the server `claimed` names over `connection`, fresh and paced by the
  // batch; it closes when the coroutine returns. Runs on the connection's loop.
  using Body =
      std::function<asio::awaitable<void>(size_t claimed, AsyncLineConnection& connection)>;
  // Claims the next server of the list, as a number the body reads it by; nothing when none is
  // left now (a later claim may find one added meanwhile). Called from any thread, outside the
  // batch's lock, in the order the claims are to be made.
  using Claim = std::function<std::optional<size_t>()>;

  // Starts claiming on `engine`'s loops; `done` is called once, on a loop (or in Stop), when
  // every conversation claimed has ended and a claim found no server left, or after Stop once
  // every conversation has ended. REQUIRES: `engine` outlives the batch's conversations (its
  // destructor stops them).
  static std::shared_ptr<ConversationBatch> Start(ConversationEngine& engine, Claim claim,
                                                  BatchLimits limits, Body body,
                                                  std::function<void()> done);
  // The same over positions 0 to count-1 of a fixed list, claimed in order.
  static std::shared_ptr<ConversationBatch> Start(ConversationEngine& engine, size_t count,
                                                  BatchLimits limits, Body body,
                                                  std::function<void()> done);

  ConversationBatch(const ConversationBatch&) = delete;
  ConversationBatch& operator=(const ConversationBatch&) = delete;

  // No more claims; every connection of the batch is aborted. Any thread, any number of times.
  void Stop() EXCLUDES(mutex_);
  bool stopped() const EXCLUDES(mutex_);
  // Whether every conversation claimed has ended and the batch will claim no more.
  bool finished() const EXCLUDES(mutex_);
  // Conversations claimed and not ended yet.
  size_t running() const EXCLUDES(mutex_);

  // Figures for tests and benchmarks: the most conversations that held a place at once, and
  // the most attempts that waited at once.
  int32_t most_holding() const EXCLUDES(mutex_);
  int32_t most_waiting() const EXCLUDES(mutex_);

 private:
  class Seat;  // one conversation's part in the batch: its pacer and its handle
  struct Key {};

 public:
  ConversationBatch(Key, ConversationEngine& engine, Claim claim, BatchLimits limits, Body body,
                    std::function<void()> done);

 private:
  // Claims what the limits allow and starts those conversations.
  void ClaimMore() EXCLUDES(mutex_);
  // Takes the places the limits allow to claim now; returns how many.
  size_t ReserveLocked() REQUIRES(mutex_);
  // The conversation with server `position` on `loop`; `self` keeps the batch alive meanwhile.
  static asio::awaitable<void> Converse(std::shared_ptr<ConversationBatch> self, size_t position,
                                        asio::io_context& loop);
  // The seat's conversation has ended.
  void Ended(Seat& seat) EXCLUDES(mutex_);
  // Hands freed places to answered attempts that wait for one.
  void SeatWaitingLocked() REQUIRES(mutex_);
  // Moves attempts past their grace among the waiting attempts while there is room, freeing
  // their places.
  void WaitOverdueLocked() REQUIRES(mutex_);
  // Calls `done_` once the batch is over; REQUIRES the lock not held.
  void FinishIfOver() EXCLUDES(mutex_);
  bool OverLocked() const REQUIRES(mutex_);

  ConversationEngine& engine_;
  const Claim claim_;  // the next server of the list
  const BatchLimits limits_;
  const Body body_;
  const std::function<void()> done_;

  mutable Mutex mutex_;  // guards what follows; nothing else is taken while it is held
  bool ran_out_ GUARDED_BY(mutex_) = false;  // a claim found no server left
  int32_t holding_ GUARDED_BY(mutex_) = 0;   // conversations holding a place
  int32_t waiting_ GUARDED_BY(mutex_) = 0;   // attempts waiting without a place
  size_t running_ GUARDED_BY(mutex_) = 0;    // conversations claimed and not ended
  bool stopped_ GUARDED_BY(mutex_) = false;
  bool done_called_ GUARDED_BY(mutex_) = false;
  std::deque<Seat*> answered_ GUARDED_BY(mutex_);  // answered attempts waiting for a place
  // Attempts past their grace that hold a place for want of room among the waiting attempts.
  std::deque<Seat*> overdue_ GUARDED_BY(mutex_);
  std::vector<Seat*> seats_ GUARDED_BY(mutex_);  // every running conversation's seat
  int32_t most_holding_ GUARDED_BY(mutex_) = 0;
  int32_t most_waiting_ GUARDED_BY(mutex_) = 0;
};

}  // namespace orvandel
