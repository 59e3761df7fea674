#include "app/io/link_chain.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvandel {

namespace {

// Linux follows at most this many links in one path; a longer chain is a loop.
constexpr int kMaxLinkHops = 40;

struct SplitPath {
  std::string folder;  // up to and with the last slash; empty for a bare name
  std::string name;    // after it; "." when the path ends in a slash
};

SplitPath Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return {"", path};
  std::string name = path.substr(slash + 1);
  return {path.substr(0, slash + 1), name.empty() ? "." : name};
}

// Opens `folder` (looked up from `base` unless it is absolute) as a place to look names up in.
UniqueFd OpenFolder(int base, const std::string& folder) {
  return UniqueFd(
      ::openat(base, folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The kernel's protected_symlinks rule for a link of `link` in a folder of `folder`.
bool MayFollow(const struct stat& link, const struct stat& folder) {
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Whether the folder open as `folder` is in /proc.
bool InProc(int folder) {
  struct statfs file_system;
  return ::fstatfs(folder, &file_system) == 0 && file_system.f_type == PROC_SUPER_MAGIC;
}

// What the link open as `link` holds; false with errno set when it cannot be read.
bool ReadLinkText(int link, std::string* text) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(link, "", buffer.data(), buffer.size());
    if (n < 0)
      return false;
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      *text = std::move(buffer);
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

LinkChainFollowed Failed(int error) {
  LinkChainFollowed failed;
  failed.error = std::strerror(error);
  failed.error_number = error;
  return failed;
}

}  // namespace

LinkChainFollowed FollowLinkChain(const std::string& path, ProcLinks proc_links) {
  SplitPath step = Split(path);
  std::string shown = path;  // the name being looked at, as a path for messages
  UniqueFd folder = OpenFolder(AT_FDCWD, step.folder);
  if (!folder.valid())
    return Failed(errno);
  for (int hops = 0;; ++hops) {
    // The link itself, not what it names, so that the link checked is the link read.
    UniqueFd link(::openat(folder.get(), step.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat link_stat;
    if (!link.valid() && errno != ENOENT)
      return Failed(errno);
    if (link.valid() && ::fstat(link.get(), &link_stat) != 0)
      return Failed(errno);
    if (!link.valid() || !S_ISLNK(link_stat.st_mode)) {
      // The chain ends here, in a file or in a name yet to be made.
      LinkChainFollowed followed;
      followed.ok = true;
      followed.end = {std::move(folder), std::move(step.name), std::move(shown)};
      return followed;
    }
    if (hops == kMaxLinkHops)
      return Failed(ELOOP);
    struct stat folder_stat;
    if (::fstat(folder.get(), &folder_stat) != 0)
      return Failed(errno);
    if (proc_links == ProcLinks::kBySystem && InProc(folder.get())) {
      LinkChainFollowed followed;
      followed.ok = true;
      followed.end = {std::move(folder), std::move(step.name), std::move(shown), true};
      return followed;
    }
    if (!MayFollow(link_stat, folder_stat)) {
      LinkChainFollowed refused;
      refused.error_number = EACCES;
      refused.error = shown +
                      " is a symbolic link of another user in a sticky world-writable folder, "
                      "which is not followed";
      return refused;
    }
    std::string target;
    if (!ReadLinkText(link.get(), &target))
      return Failed(errno);
    const bool absolute = !target.empty() && target.front() == '/';
    shown = absolute ? target : Split(shown).folder + target;
    step = Split(target);
    if (absolute || !step.folder.empty()) {
      folder = OpenFolder(folder.get(), step.folder);
      if (!folder.valid())
        return Failed(errno);
    }
  }
}

}  // namespace orvandel
