// Reads one web resource for the finder, through libcurl.
//
// Addresses: absolute http, https and file URLs (those the installed libcurl supports). Up to 5
// redirections are followed, to http and https only. An HTTP status of 400 or more is a failed
// fetch. The reader names itself "Orvandel/4.01" and sets no time-out of its own; proxies come
// from the environment, as libcurl reads them.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvandel {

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

  PageReader();
  ~PageReader();
  PageReader(const PageReader&) = delete;
  PageReader& operator=(const PageReader&) = delete;

  // Fetches `address` and delivers its body through `events`, blocking until the body has ended,
  // the fetch has failed or it was aborted. REQUIRES: called once, on one thread.
  Outcome Fetch(const std::string& address, const Events& events);

  // Any thread, any time while the reader exists (also before or after Fetch): makes Fetch
  // return kAborted promptly, also while it waits for the network.
  void Abort();

 private:
  struct MultiCleanup {
    void operator()(void* multi) const;
  };

  std::atomic<bool> aborted_{false};           // Abort() was called
  std::unique_ptr<void, MultiCleanup> multi_;  // the transfer's multi handle; may be null
};

}  // namespace orvandel
