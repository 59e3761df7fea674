// Following the chain of symbolic links a file's path starts, only where the kernel's
// protected_symlinks rule would follow it: a link in a sticky world-writable folder (as the
// system's temporary folder is) is followed only when it belongs to the caller (the effective
// user) or to the folder's owner. The program writes through links by resolving them itself, so
// it keeps that rule itself, whatever the system's setting: otherwise a program run as root
// would write through a link another user planted in such a folder, into a file of root's.
//
// Each step is taken relative to an open descriptor of the folder it is in, and each link is
// looked at through a descriptor of the link itself, so what was checked is what is followed.
// The folders on the way may be links too: the system follows those by itself, as it does for
// every program.
#pragma once

#include <string>

#include "app/io/unique_fd.h"

namespace orvandel {

// How the links of /proc (a process's descriptors, as /dev/stdin and the shell's /dev/fd/N
// are) are followed: their text is no path to what they name, only the system knows it.
enum class ProcLinks {
  kByText,    // as every other link, by its text (where the text names a file: writing)
  kBySystem,  // not by the program: the chain ends at such a link (reading)
};

// Where a chain of links ends.
struct LinkChainEnd {
  UniqueFd folder;           // the folder the last name is in (opened with O_PATH)
  std::string name;          // the last name, in `folder`; nothing need be there yet
  std::string path;          // the same as a path, for messages
  bool system_link = false;  // `name` is a link of /proc, to be followed by the system
};

struct LinkChainFollowed {
  bool ok = false;
  LinkChainEnd end;      // with ok
  std::string error;     // without ok: why, for a message to the user (names the link refused)
  int error_number = 0;  // without ok: the errno of it (EACCES for a link refused, as the kernel)
};

// Follows the links that `path` starts to the name they end in: `path` itself when it is no
// link, the last link's target (which need not exist) otherwise. Fails when a folder on the way
// cannot be opened, the chain is longer than the system allows (a loop), or a link may not be
// followed by the rule above.
LinkChainFollowed FollowLinkChain(const std::string& path,
                                  ProcLinks proc_links = ProcLinks::kByText);

}  // namespace orvandel
