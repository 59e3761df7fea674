// Reading the logins of a netrc file (the file curl, nntplib, tin and slrn read): "machine HOST
// login USER password PASS" entries, a "default" entry for every other host, "account" passed
// over and "macdef" bodies skipped up to their empty line. Tokens are separated by blanks, tabs
// and line ends; a token in double quotes may hold them, with backslash escapes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvandel {

struct NetrcLogin {
  std::string user;      // the login token
  std::string password;  // the password token; never shown, logged or exported
};

// The login of the first entry naming `host` exactly as written there (in any letter case), else
// of the "default" entry; nothing when neither holds a login and a password.
std::optional<NetrcLogin> FindNetrcLogin(std::string_view text, std::string_view host);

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

}  // namespace orvandel
