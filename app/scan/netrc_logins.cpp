#include "app/scan/netrc_logins.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/io/ascii_case.h"

namespace orvandel {

namespace {

constexpr off_t kLargestNetrc = 1 << 20;

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Splits netrc text into tokens; a "macdef" body (up to an empty line) gives none.
std::vector<std::string> NetrcTokens(std::string_view text) {
  std::vector<std::string> tokens;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsSeparator(text[at]))
      ++at;
    if (at >= text.size())
      break;
    std::string token;
    if (text[at] == '"') {
      for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\' && at + 1 < text.size())
          ++at;
        token += text[at];
      }
      ++at;  // the closing quote
    } else {
      while (at < text.size() && !IsSeparator(text[at]))
        token += text[at++];
    }
    if (!tokens.empty() && tokens.back() == "macdef") {
      // The macro's name is this token; its body runs to the next empty line.
      const size_t end = text.find("\n\n", at);
      at = end == std::string_view::npos ? text.size() : end + 2;
      tokens.pop_back();
      continue;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace

std::optional<NetrcLogin> FindNetrcLogin(std::string_view text, std::string_view host,
                                         NetrcDefault fallback_rule) {
  const std::vector<std::string> tokens = NetrcTokens(text);
  std::optional<NetrcLogin> fallback;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const bool machine = tokens[i] == "machine" && i + 1 < tokens.size();
    if (!machine && tokens[i] != "default")
      continue;
    const bool wanted = machine ? EqualsIgnoringAsciiCase(tokens[i + 1], host)
                                : !fallback && fallback_rule == NetrcDefault::kUsed;
    size_t k = machine ? i + 2 : i + 1;
    NetrcLogin login;
    bool has_user = false;
    bool has_password = false;
    for (; k + 1 < tokens.size() && tokens[k] != "machine" && tokens[k] != "default"; k += 2) {
      if (tokens[k] == "login") {
        login.user = tokens[k + 1];
        has_user = true;
      } else if (tokens[k] == "password") {
        login.password = tokens[k + 1];
        has_password = true;
      }
    }
    i = k - 1;
    if (!wanted || !has_user || !has_password)
      continue;
    if (machine)
      return login;
    fallback = login;
  }
  return fallback;
}

NetrcFile ReadNetrcFile(const std::string& path) {
  NetrcFile file;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    file.found = errno != ENOENT;
    file.refused = file.found;
    file.problem = path + ": " + std::strerror(errno);
    return file;
  }
  file.found = true;
  struct stat info {};
  std::string problem;
  if (fstat(fd, &info) != 0)
    problem = std::strerror(errno);
  else if (!S_ISREG(info.st_mode))
    problem = "not a regular file";
  else if (info.st_uid != geteuid())
    problem = "owned by another user";
  else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    problem = "readable or writable by others (chmod 600 it)";
  else if (info.st_size > kLargestNetrc)
    problem = "larger than 1 MiB";
  std::string text;
  char buffer[4096];
  while (problem.empty()) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      problem = std::strerror(errno);
    if (got <= 0)
      break;
    text.append(buffer, static_cast<size_t>(got));
    if (static_cast<off_t>(text.size()) > kLargestNetrc)
      problem = "larger than 1 MiB";
  }
  close(fd);
  if (!problem.empty()) {
    file.refused = true;
    file.problem = path + ": " + problem;
    return file;
  }
  file.text = std::move(text);
  return file;
}

std::string HomeNetrcPath() {
  const char* home = std::getenv("HOME");
  std::string folder = home != nullptr ? home : "";
  if (folder.empty()) {
    const passwd* entry = getpwuid(geteuid());
    if (entry != nullptr && entry->pw_dir != nullptr)
      folder = entry->pw_dir;
  }
  if (folder.empty())
    return {};
  return folder + (folder.back() == '/' ? ".netrc" : "/.netrc");
}

HostLogin LoginForHost(const ScanLogins& logins, std::string_view host) {
  HostLogin given;
  given.login = FindNetrcLogin(logins.netrc_text, host, NetrcDefault::kIgnored);
  given.in_clear = std::any_of(
      logins.in_clear_hosts.begin(), logins.in_clear_hosts.end(),
      [host](const std::string& allowed) { return EqualsIgnoringAsciiCase(allowed, host); });
  return given;
}

ScanLogins ReadScanLogins(const std::string& netrc_path, bool named,
                          std::vector<std::string> in_clear_hosts, std::string* problem) {
  ScanLogins logins;
  logins.in_clear_hosts = std::move(in_clear_hosts);
  problem->clear();
  if (netrc_path.empty())
    return logins;
  NetrcFile file = ReadNetrcFile(netrc_path);
  if (file.refused || (named && !file.found))
    *problem = std::move(file.problem);
  else
    logins.netrc_text = std::move(file.text);
  return logins;
}

}  // namespace orvandel
