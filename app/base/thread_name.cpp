#include "app/base/thread_name.h"

#include <pthread.h>

#include <cstddef>

namespace orvandel {

namespace {

constexpr size_t kNameBytes = 16;  // the kernel's limit, with the closing NUL

}  // namespace

void NameThread(std::thread::native_handle_type thread, const std::string& name) {
  pthread_setname_np(thread, name.substr(0, kNameBytes - 1).c_str());
}

}  // namespace orvandel
