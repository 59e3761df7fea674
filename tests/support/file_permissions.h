// Lets permissions of files and folders hold for this thread also when the tests run as root,
// whose capabilities otherwise override them (a read-only folder would still take new files).
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvandel::test_support {

// While it lives, the calling thread lacks the capabilities that bypass file permissions. They
// stay permitted, so they come back when it goes. Without them to begin with, nothing changes.
class PermissionsHold {
 public:
  PermissionsHold() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (::syscall(SYS_capget, &header_, saved_) != 0)
      return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      reduced[capability / 32].effective &= ~(1u << (capability % 32));
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~PermissionsHold() {
    if (dropped_)
      ::syscall(SYS_capset, &header_, saved_);
  }
  PermissionsHold(const PermissionsHold&) = delete;
  PermissionsHold& operator=(const PermissionsHold&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};  // the thread's capabilities before
  bool dropped_ = false;               // they were reduced and must be restored
};

}  // namespace orvandel::test_support
