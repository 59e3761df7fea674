#include "app/servers/page_reader.h"

#include <curl/curl.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace orvandel {

namespace {

constexpr const char* kUserAgent = "Orvandel/4.01";
constexpr long kMaxRedirects = 5;
constexpr int kPollMs = 1000;  // bound of one wait; Abort() wakes it at once anyway
constexpr std::array<std::string_view, 3> kSchemes = {"http", "https", "file"};

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextFree {
  void operator()(char* text) const { curl_free(text); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;
using Url = std::unique_ptr<CURLU, UrlCleanup>;

bool CurlSupports(std::string_view scheme) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  for (const char* const* protocol = info->protocols; *protocol != nullptr; ++protocol) {
    if (scheme == *protocol)
      return true;
  }
  return false;
}

bool IsReaderScheme(std::string_view scheme) {
  for (std::string_view known : kSchemes) {
    if (scheme == known)
      return CurlSupports(scheme);
  }
  return false;
}

// The parsed address, or null when it is not an absolute URL of a reader scheme.
Url ParseAddress(const std::string& address) {
  InitCurlOnce();
  // The C interface would silently cut the text at a NUL byte and fetch something else.
  if (address.empty() || address.find('\0') != std::string::npos)
    return nullptr;
  // Spaces and bytes above ASCII in the path or query, as pasted addresses hold them, are
  // percent-encoded; a host that is no host name and control characters still fail.
  Url url(curl_url());
  if (!url ||
      curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_URLENCODE) != CURLUE_OK) {
    return nullptr;
  }
  char* raw_scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &raw_scheme, 0) != CURLUE_OK)
    return nullptr;
  std::unique_ptr<char, TextFree> scheme(raw_scheme);
  if (!IsReaderScheme(scheme.get()))
    return nullptr;
  return url;
}

// What the callbacks of one transfer share.
struct Transfer {
  CURL* easy;
  const PageReader::Events& events;
  const std::atomic<bool>& aborted;
  bool opened = false;               // events.opened has been called
  bool refused = false;              // events.body asked to stop
  char error[CURL_ERROR_SIZE] = {};  // libcurl's words for a failure

  void Open() {
    if (opened)
      return;
    opened = true;
    if (events.opened)
      events.opened();
  }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  transfer.Open();
  if (transfer.aborted.load() || !transfer.events.body(std::string_view(data, bytes))) {
    transfer.refused = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return bytes;
}

// The blank line that ends a header block: a final success status means the body follows.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300)
      transfer.Open();
  }
  return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->aborted.load() ? 1 : 0;
}

bool Configure(CURL* easy, CURLU* url, int64_t timeout_seconds, Transfer& transfer) {
  bool ok = curl_easy_setopt(easy, CURLOPT_CURLU, url) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error) == CURLE_OK;
  if (timeout_seconds > 0) {
    // Less than a byte a second over the time-out is nothing arriving for that long.
    const auto seconds = static_cast<long>(timeout_seconds);
    ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, seconds) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds) == CURLE_OK;
  }
  ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file") == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  // One page per reader: the connection goes when the page has been read.
  ok = ok && curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK;
  ok = ok && curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  return ok;
}

// Drives the transfer until it ends or is aborted; the result of the transfer when it ended.
std::optional<CURLcode> Drive(CURLM* multi, const std::atomic<bool>& aborted) {
  while (!aborted.load()) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK)
      return CURLE_FAILED_INIT;
    if (running == 0) {
      int queued = 0;
      CURLMsg* message = curl_multi_info_read(multi, &queued);
      if (message == nullptr || message->msg != CURLMSG_DONE)
        return CURLE_FAILED_INIT;
      return message->data.result;
    }
    if (curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK)
      return CURLE_FAILED_INIT;
  }
  return std::nullopt;
}

// Why a transfer ended in `result`, in a few words.
std::string FailureText(const Transfer& transfer, CURLcode result, int64_t timeout_seconds) {
  switch (result) {
    case CURLE_HTTP_RETURNED_ERROR: {
      long status = 0;
      curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
      return "HTTP status " + std::to_string(status);
    }
    case CURLE_TOO_MANY_REDIRECTS:
      return "too many redirections (more than " + std::to_string(kMaxRedirects) + ")";
    case CURLE_COULDNT_CONNECT: {
      // libcurl's own words say only that it could not; the system's say why (refused...).
      long error = 0;
      curl_easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &error);
      if (error != 0)
        return std::string("cannot connect: ") + std::strerror(static_cast<int>(error));
      break;
    }
    case CURLE_OPERATION_TIMEDOUT:
      return "time-out: nothing came for " + std::to_string(timeout_seconds) +
             (timeout_seconds == 1 ? " second" : " seconds");
    default:
      break;
  }
  return transfer.error[0] != '\0' ? transfer.error : curl_easy_strerror(result);
}

}  // namespace

bool IsFetchableAddress(const std::string& address) {
  return ParseAddress(address) != nullptr;
}

void PageReader::MultiCleanup::operator()(void* multi) const {
  curl_multi_cleanup(static_cast<CURLM*>(multi));
}

PageReader::PageReader(int64_t timeout_seconds) : timeout_seconds_(timeout_seconds) {
  InitCurlOnce();
  multi_.reset(curl_multi_init());
}

PageReader::~PageReader() = default;

PageReader::Outcome PageReader::Fetch(const std::string& address, const Events& events) {
  Url url = ParseAddress(address);
  failure_ = kNotFetchableText;
  if (!url)
    return Outcome::kFailed;
  failure_ = "the transfer could not be set up";
  if (!multi_)
    return Outcome::kFailed;
  Easy easy(curl_easy_init());
  if (!easy)
    return Outcome::kFailed;
  Transfer transfer{easy.get(), events, aborted_};
  if (!Configure(easy.get(), url.get(), timeout_seconds_, transfer))
    return Outcome::kFailed;
  auto* multi = static_cast<CURLM*>(multi_.get());
  if (curl_multi_add_handle(multi, easy.get()) != CURLM_OK)
    return Outcome::kFailed;
  failure_.clear();
  const std::optional<CURLcode> result = Drive(multi, aborted_);
  curl_multi_remove_handle(multi, easy.get());
  if (!result || aborted_.load() || transfer.refused)
    return Outcome::kAborted;
  if (*result != CURLE_OK) {
    failure_ = FailureText(transfer, *result, timeout_seconds_);
    return Outcome::kFailed;
  }
  transfer.Open();
  return Outcome::kComplete;
}

void PageReader::Abort() {
  aborted_.store(true);
  if (multi_)
    curl_multi_wakeup(static_cast<CURLM*>(multi_.get()));
}

}  // namespace orvandel
