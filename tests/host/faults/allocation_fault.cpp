// The host's allocations that may fail (operator new with std::nothrow: the argument array and
// the converted texts, in that order) can be made to fail one at a time:
// ORVANDEL_HOST_FAULT="nothrow_new=N" makes the Nth of them give null. Linked into the host that
// runs the failure tables, this replaces the run time's allocation function.
#include <atomic>
#include <new>

#include "tests/host/faults/test_setting.h"

namespace {

std::atomic<unsigned long> nothrow_allocations{0};

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  const auto failing =
      orvandel::test_support::TestSetting("ORVANDEL_HOST_FAULT", "nothrow_new", 10);
  if (failing && ++nothrow_allocations == *failing)
    return nullptr;
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
