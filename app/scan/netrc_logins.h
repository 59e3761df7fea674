// Reading the logins of a netrc file (the file curl, nntplib, tin and slrn read): "machine HOST
// login USER password PASS" entries, a "default" entry for every other host, "account" passed
// over and "macdef" bodies skipped up to their empty line. Tokens are separated by blanks, tabs
// and line ends; a token in double quotes may hold them, with backslash escapes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvandel {

struct NetrcLogin {
  std::string user;      // the login token
  std::string password;  // the password token; never shown, logged or exported
};

// Whether a "default" entry gives its login to a host no entry names.
enum class NetrcDefault { kUsed, kIgnored };

// The login of the first entry naming `host` exactly as written there (in any letter case), else
// of the "default" entry where `fallback` uses it; nothing when none holds a login and a
// password.
std::optional<NetrcLogin> FindNetrcLogin(std::string_view text, std::string_view host,
                                         NetrcDefault fallback = NetrcDefault::kUsed);

// What reading a netrc file gave.
struct NetrcFile {
  bool found = false;    // the file exists
  bool refused = false;  // not read: `problem` says why
  std::string problem;   // e.g. "~/.netrc is readable by others"
  std::string text;      // the file's text when read
};

// Reads the netrc file at `path` without following a link at its end and without waiting on a
// pipe or device: only a regular file of the caller's own, at most 1 MiB, that neither its group
// nor others may read or write is read, as ftp requires.
NetrcFile ReadNetrcFile(const std::string& path);

// The user's netrc file: .netrc in $HOME, else in the home folder the password database gives;
// empty when there is none.
std::string HomeNetrcPath();

// The logins a scan may give its probes: the netrc file's entries and the hosts whose password
// the user lets cross where it could be read on the way (plain NNTP, an unverified certificate).
struct ScanLogins {
  std::string netrc_text;                   // the netrc file's text; never shown or kept
  std::vector<std::string> in_clear_hosts;  // hosts as the user wrote them, in any letter case
};

// What the probe of `host` is given.
struct HostLogin {
  std::optional<NetrcLogin> login;  // the entry naming `host` as written, if any
  bool in_clear = false;            // the user allowed the password in the clear for `host`
};

// The login of the netrc entry naming `host` ("machine HOST"; a "default" entry is never used:
// a scan asks many servers nobody vouched for, and none of them is given a password meant for
// another), and whether `host` is one of the in-clear hosts.
HostLogin LoginForHost(const ScanLogins& logins, std::string_view host);

// The scan's logins from the netrc file at `netrc_path` (none where the path is empty or, unless
// `named` says the user named it, where nothing is there) and the in-clear hosts. A file that is
// refused or missing gives no logins and its message in `problem` ("PATH: why"); `problem` is
// emptied otherwise.
ScanLogins ReadScanLogins(const std::string& netrc_path, bool named,
                          std::vector<std::string> in_clear_hosts, std::string* problem);

}  // namespace orvandel
