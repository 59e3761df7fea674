// The libcurl functions the page reader calls, for orvandel-cli only: libcurl is loaded the
// first time one of them is called instead of when the program starts. libcurl and the two
// dozen libraries it needs cost every run of the tool several milliseconds of dynamic linking,
// while only harvest reads pages. The definitions are hidden, so they serve this program's own
// calls and nothing that libcurl itself looks up.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Only curl's own declarations are hidden: what it includes from the system is included above.

#define CURL_DISABLE_TYPECHECK
#pragma GCC visibility push(hidden)
#include <curl/curl.h>

namespace {

// libcurl's soname: the same since libcurl 7.16.
constexpr char kLibrary[] = "libcurl.so.4";

struct Curl {
  decltype(&curl_global_init) global_init;
  decltype(&curl_version_info) version_info;
  decltype(&curl_free) free;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  decltype(&curl_url) url;
  decltype(&curl_url_cleanup) url_cleanup;
  decltype(&curl_url_set) url_set;
  decltype(&curl_url_get) url_get;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_wakeup) multi_wakeup;
  decltype(&curl_multi_info_read) multi_info_read;
};

// What the loader says when a library is missing, and its exit status: the run ends as it
// did when libcurl was needed at start.
[[noreturn]] void FailToLoad(const char* error) {
  const char* const parts[] = {"orvandel-cli: error while loading shared libraries: ", error, "\n"};
  for (const char* part : parts) {
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, part, std::strlen(part));
  }
  std::_Exit(127);
}

template <typename Function>
void Find(void* library, const char* name, Function& function) {
  void* const found = ::dlsym(library, name);
  if (found == nullptr)
    FailToLoad(::dlerror());
  function = reinterpret_cast<Function>(found);
}

Curl Load() {
  void* const library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    FailToLoad(::dlerror());
  Curl curl{};
  Find(library, "curl_global_init", curl.global_init);
  Find(library, "curl_version_info", curl.version_info);
  Find(library, "curl_free", curl.free);
  Find(library, "curl_easy_init", curl.easy_init);
  Find(library, "curl_easy_cleanup", curl.easy_cleanup);
  Find(library, "curl_easy_setopt", curl.easy_setopt);
  Find(library, "curl_easy_getinfo", curl.easy_getinfo);
  Find(library, "curl_url", curl.url);
  Find(library, "curl_url_cleanup", curl.url_cleanup);
  Find(library, "curl_url_set", curl.url_set);
  Find(library, "curl_url_get", curl.url_get);
  Find(library, "curl_multi_init", curl.multi_init);
  Find(library, "curl_multi_cleanup", curl.multi_cleanup);
  Find(library, "curl_multi_add_handle", curl.multi_add_handle);
  Find(library, "curl_multi_remove_handle", curl.multi_remove_handle);
  Find(library, "curl_multi_perform", curl.multi_perform);
  Find(library, "curl_multi_poll", curl.multi_poll);
  Find(library, "curl_multi_wakeup", curl.multi_wakeup);
  Find(library, "curl_multi_info_read", curl.multi_info_read);
  return curl;  // the library stays loaded until the process ends
}

const Curl& Loaded() {
  static const Curl curl = Load();
  return curl;
}

}  // namespace

// The two variadic functions keep libcurl's own signatures, whose last named parameter is an
// enumeration: it is passed as an int, as va_start expects.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) {
  return Loaded().global_init(flags);
}

curl_version_info_data* curl_version_info(CURLversion version) {
  return Loaded().version_info(version);
}

void curl_free(void* p) {
  Loaded().free(p);
}

CURL* curl_easy_init() {
  return Loaded().easy_init();
}

void curl_easy_cleanup(CURL* curl) {
  Loaded().easy_cleanup(curl);
}

// The argument's type follows from the option's number, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  va_list arguments;
  va_start(arguments, option);
  CURLcode code;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    code = Loaded().easy_setopt(curl, option, va_arg(arguments, long));
  } else if (option < CURLOPTTYPE_OFF_T) {
    code = Loaded().easy_setopt(curl, option, va_arg(arguments, void*));
  } else if (option < CURLOPTTYPE_BLOB) {
    code = Loaded().easy_setopt(curl, option, va_arg(arguments, curl_off_t));
  } else {
    code = Loaded().easy_setopt(curl, option, va_arg(arguments, void*));
  }
  va_end(arguments);
  return code;
}

// Every piece of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  va_list arguments;
  va_start(arguments, info);
  void* const where = va_arg(arguments, void*);
  va_end(arguments);
  return Loaded().easy_getinfo(curl, info, where);
}

CURLU* curl_url() {
  return Loaded().url();
}

void curl_url_cleanup(CURLU* handle) {
  Loaded().url_cleanup(handle);
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
  return Loaded().url_set(handle, what, part, flags);
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
  return Loaded().url_get(handle, what, part, flags);
}

CURLM* curl_multi_init() {
  return Loaded().multi_init();
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  return Loaded().multi_cleanup(multi);
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
  return Loaded().multi_add_handle(multi, easy);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
  return Loaded().multi_remove_handle(multi, easy);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return Loaded().multi_perform(multi, running);
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count,
                          int timeout_ms, int* ready) {
  return Loaded().multi_poll(multi, extra, count, timeout_ms, ready);
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  return Loaded().multi_wakeup(multi);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  return Loaded().multi_info_read(multi, queued);
}

}  // extern "C"

#pragma GCC visibility pop
