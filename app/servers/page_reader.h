// Reads one web resource for the finder, through libcurl.
//
// Addresses: absolute http, https and file URLs (those the installed libcurl supports). Up to 5
// redirections are followed, to http and https only. An HTTP status of 400 or more is a failed
// fetch. The reader names itself "Orvandel/4.01" and sets no time-out of its own unless it is
// given one (the window's finder waits until "Stop"); proxies come from the environment, as
// libcurl reads them. A failed fetch says why (failure()), for a message richer than the
// finder's "Not found".
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvandel {

// Why an address that is not fetchable was not fetched (PageReader::failure()).
inline constexpr char kNotFetchableText[] = "not an absolute http, https or file address";

// Whether `address` is an absolute URL that the reader can fetch. Empty text, a text without a
// scheme, one that does not parse and one of any other scheme are not.
bool IsFetchableAddress(const std::string& address);

class PageReader {
 public:
  enum class Outcome {
    kComplete,  // the whole body was delivered
    kFailed,    // no body (cannot connect, HTTP error, not fetchable) or it broke off part-way
    kAborted,   // Abort() was called, or the body callback asked to stop
  };

  // What Fetch reports while it runs, on the fetching thread.
  struct Events {
    // Once, when the resource has answered and its body follows; also before kComplete of an
    // empty body. Never after a failure that came before any body.
    std::function<void()> opened;
    // Each piece of the body in order; returning false aborts the fetch.
    std::function<bool(std::string_view bytes)> body;
  };

  // `timeout_seconds`: a connection attempt, or a wait in which nothing arrives, that lasts
  // longer fails the fetch; 0 waits without limit. REQUIRES: timeout_seconds >= 0.
  explicit PageReader(int64_t timeout_seconds = 0);
  ~PageReader();
  PageReader(const PageReader&) = delete;
  PageReader& operator=(const PageReader&) = delete;

  // Fetches `address` and delivers its body through `events`, blocking until the body has ended,
  // the fetch has failed or it was aborted. REQUIRES: called once, on one thread.
  Outcome Fetch(const std::string& address, const Events& events);

  // Any thread, any time while the reader exists (also before or after Fetch): makes Fetch
  // return kAborted promptly, also while it waits for the network.
  void Abort();

  // After Fetch returned kFailed: why, in a few words ("HTTP status 404", "time-out: nothing
  // came for 10 seconds", libcurl's own text of a refused connection or a name not found...).
  const std::string& failure() const { return failure_; }

 private:
  struct MultiCleanup {
    void operator()(void* multi) const;
  };

  const int64_t timeout_seconds_;              // see the constructor; 0: none
  std::string failure_;                        // why the fetch failed; empty before a failure
  std::atomic<bool> aborted_{false};           // Abort() was called
  std::unique_ptr<void, MultiCleanup> multi_;  // the transfer's multi handle; may be null
};

}  // namespace orvandel
