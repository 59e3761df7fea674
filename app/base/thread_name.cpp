/*
 * Reads and sets thread names through pthreads; both setters pass the name through Cut first.
 */
#include "app/base/thread_name.h"

#include <pthread.h>

#include <cstddef>

namespace orvandel {

namespace {

constexpr size_t kNameBytes = 16;  // the kernel's limit, with the closing NUL

// pthread_setname_np refuses an overlong name instead of shortening it, so without the cut the
// thread would keep its old name.
std::string Cut(const std::string& name) {
  return name.substr(0, kNameBytes - 1);
}

}  // namespace

std::string CurrentThreadName() {
  char name[kNameBytes] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0)
    return {};
  return name;
}

void NameCurrentThread(const std::string& name) {
  pthread_setname_np(pthread_self(), Cut(name).c_str());
}

void NameThread(std::thread::native_handle_type thread, const std::string& name) {
  pthread_setname_np(thread, Cut(name).c_str());
}

}  // namespace orvandel
