#include "app/servers/path_servers.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>

#include "app/io/server_entry.h"

namespace orvandel {

namespace {

constexpr size_t kMaxHostNameBytes = 253;
constexpr size_t kMaxLabelBytes = 63;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Changes A to Z only and ignores the locale, so bytes above ASCII pass unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
  return lowered;
}

// Blanks, tabs and line ends: what folding leaves around an element.
bool IsFoldingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsFoldingSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsFoldingSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

// The four parts of a dotted-quad IPv4 literal without leading zeros, or nothing.
std::optional<std::array<int, 4>> IPv4Parts(std::string_view text) {
  std::array<int, 4> parts{};
  size_t part = 0;
  size_t i = 0;
  while (true) {
    const size_t start = i;
    int value = 0;
    // Reads at most three digits, so value stays within 999. A fourth digit ends the loop and then
    // fails the test for "." or the end of the text: "1234.1.1.1" is refused at "4".
    while (i < text.size() && IsDigit(text[i]) && i - start < 3) {
      value = value * 10 + (text[i] - '0');
      ++i;
    }
    const size_t digits = i - start;
    // The test for no digits stands first, so text[start] is read only where a digit was found.
    // "0" passes, "01" does not.
    if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0'))
      return std::nullopt;
    parts[part++] = value;
    if (part == 4)
      return i == text.size() ? std::optional(parts) : std::nullopt;
    if (i == text.size() || text[i] != '.')
      return std::nullopt;
    ++i;
  }
}

// Whether an IPv4 address lies in one of the ranges set aside for documentation (RFC 5737),
// which no server is ever reached at.
bool IsDocumentationIPv4(const std::array<int, 4>& a) {
  return (a[0] == 192 && a[1] == 0 && a[2] == 2) || (a[0] == 198 && a[1] == 51 && a[2] == 100) ||
         (a[0] == 203 && a[1] == 0 && a[2] == 113);
}

// Whether an IPv4 address lies in a range that never names another site's news server.
bool IsSpecialIPv4(const std::array<int, 4>& a) {
  return a[0] == 0 || a[0] == 10 || a[0] == 127 || a[0] >= 224 ||
         (a[0] == 100 && (a[1] & 0xc0) == 64) || (a[0] == 169 && a[1] == 254) ||
         (a[0] == 172 && (a[1] & 0xf0) == 16) || (a[0] == 192 && a[1] == 168) ||
         IsDocumentationIPv4(a);
}

std::optional<std::string> IPv4Name(std::string_view text) {
  const std::optional<std::array<int, 4>> parts = IPv4Parts(text);
  if (!parts || IsSpecialIPv4(*parts))
    return std::nullopt;
  return std::string(text);
}

bool IsSpecialIPv6(const in6_addr& address) {
  const uint8_t* b = address.s6_addr;
  const bool leading_zeros = std::all_of(b, b + 10, [](uint8_t byte) { return byte == 0; });
  if (leading_zeros && b[10] == 0xff && b[11] == 0xff)  // an IPv4 address written in IPv6
    return IsSpecialIPv4({b[12], b[13], b[14], b[15]});
  if (leading_zeros && b[10] == 0 && b[11] == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0 &&
      b[15] <= 1)
    return true;  // unspecified, loopback
  const bool documentation = b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8;
  return (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) || (b[0] & 0xfe) == 0xfc || b[0] == 0xff ||
         documentation;
}

std::optional<std::string> IPv6Name(std::string_view text) {
  // inet_pton needs a text ended by NUL, which a view does not promise.
  const std::string literal(text);
  in6_addr address{};
  if (::inet_pton(AF_INET6, literal.c_str(), &address) != 1 || IsSpecialIPv6(address))
    return std::nullopt;
  // Writing the parsed address back gives all spellings of one address the same text, so they
  // count as one name.
  char canonical[INET6_ADDRSTRLEN] = {};
  if (::inet_ntop(AF_INET6, &address, canonical, sizeof canonical) == nullptr)
    return std::nullopt;
  return std::string(canonical);
}

bool IsLabel(std::string_view label) {
  if (label.empty() || label.size() > kMaxLabelBytes || label.front() == '-' || label.back() == '-')
    return false;
  return std::all_of(label.begin(), label.end(),
                     [](char c) { return IsLetter(c) || IsDigit(c) || c == '-'; });
}

std::optional<std::string> HostName(std::string_view text) {
  if (!text.empty() && text.back() == '.')
    text.remove_suffix(1);  // the root's label: the same name
  if (text.size() > kMaxHostNameBytes || text.find('.') == std::string_view::npos)
    return std::nullopt;
  std::string_view last;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    last = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!IsLabel(last))
      return std::nullopt;
    if (dot == std::string_view::npos)
      break;
    start = dot + 1;
  }
  if (std::all_of(last.begin(), last.end(), IsDigit))
    return std::nullopt;  // a malformed address ("1.2.3", "300.1.2.3"), not a name
  std::string name = Lowered(text);
  if (name.ends_with(".localhost"))
    return std::nullopt;  // the local host by definition, as 127.0.0.1 is
  if (name.ends_with(".invalid"))
    return std::nullopt;  // set aside never to resolve
  return name;
}

// The server name of a host without a port: an IPv6 literal, an IPv4 literal or a host name.
std::optional<std::string> HostOfServerName(std::string_view host) {
  if (host.find(':') != std::string_view::npos)
    return IPv6Name(host);
  if (std::all_of(host.begin(), host.end(), [](char c) { return IsDigit(c) || c == '.'; }))
    return IPv4Name(host);
  return HostName(host);
}

// A port of 1 to 65535 in decimal digits, in digits without leading zeros; nothing otherwise.
std::optional<std::string> PortText(std::string_view text) {
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), IsDigit))
    return std::nullopt;
  int value = 0;
  for (const char c : text)
    value = value * 10 + (c - '0');
  if (value < 1 || value > 65535)
    return std::nullopt;
  return std::to_string(value);
}

// An element split into its host and the port written after it (empty when none).
struct HostAndPort {
  std::string_view host;
  std::string_view port;
  bool has_port = false;
  bool bracketed = false;  // the host stood in brackets, as an IPv6 literal with a port does
};

// host, host:port, [v6], [v6]:port or a bare IPv6 literal; nothing for other shapes.
std::optional<HostAndPort> SplitElement(std::string_view element) {
  HostAndPort split;
  if (element.front() == '[') {
    const size_t close = element.find(']');
    if (close == std::string_view::npos)
      return std::nullopt;
    split.host = element.substr(1, close - 1);
    split.bracketed = true;
    const std::string_view after = element.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':')
        return std::nullopt;
      split.port = after.substr(1);
      split.has_port = true;
    }
    return split;
  }
  const size_t colon = element.find(':');
  if (colon != std::string_view::npos && element.find(':', colon + 1) == std::string_view::npos) {
    split.host = element.substr(0, colon);
    split.port = element.substr(colon + 1);
    split.has_port = true;
    return split;
  }
  split.host = element;  // a name, or a bare IPv6 literal (which takes no port)
  return split;
}

// The identity a diagnostic element names as the peer the article came from, or nothing:
// ".SEEN.x" and ".MISMATCH.x" name it; ".POSTED.x" names the poster's client.
std::optional<std::string_view> DiagnosedPeer(std::string_view diagnostic) {
  // REQUIRES: a text that is not empty; NameOfElement has already seen its leading ".".
  diagnostic.remove_prefix(1);  // the leading "."
  const size_t dot = diagnostic.find('.');
  if (dot == std::string_view::npos)
    return std::nullopt;
  const std::string keyword = Lowered(diagnostic.substr(0, dot));
  if (keyword != "seen" && keyword != "mismatch")
    return std::nullopt;
  // Only the first dot after the keyword separates, so ".SEEN.news.example.org" gives
  // "news.example.org". The view points into the caller's text.
  return diagnostic.substr(dot + 1);
}

// Calls `take` with every element of `path` in order (split at "!", trimmed), the last one
// (the tail entry) left out.
template <typename Take>
void ForEachPathElement(std::string_view path, Take take) {
  size_t start = 0;
  while (true) {
    // "a.example!b.example!tail" yields the first two elements; a text without "!" is all tail and
    // yields none.
    const size_t bang = path.find('!', start);
    if (bang == std::string_view::npos)
      return;  // what follows the last "!" is the tail entry
    take(Trimmed(path.substr(start, bang - start)));
    start = bang + 1;
  }
}

// The server name that one element of a Path (not its tail) offers.
std::optional<std::string> NameOfElement(std::string_view element) {
  if (element.empty())
    return std::nullopt;  // the "!!" marker
  if (element.front() == '.') {
    const std::optional<std::string_view> peer = DiagnosedPeer(element);
    // The peer goes straight to ServerNameInPath, so a diagnostic inside a diagnostic is not
    // unwrapped.
    return peer ? ServerNameInPath(*peer) : std::nullopt;
  }
  return ServerNameInPath(element);
}

}  // namespace

std::optional<std::string> ServerNameInPath(std::string_view element) {
  if (element.empty())
    return std::nullopt;
  const std::optional<HostAndPort> split = SplitElement(element);
  if (!split)
    return std::nullopt;
  const bool ipv6 = split->host.find(':') != std::string_view::npos;
  if (split->bracketed && !ipv6)
    return std::nullopt;  // brackets hold only an IPv6 literal
  std::optional<std::string> host = HostOfServerName(split->host);
  if (!host || !split->has_port)
    return host;
  const std::optional<std::string> port = PortText(split->port);
  if (!port)
    return std::nullopt;
  return (ipv6 ? "[" + *host + "]" : *host) + ":" + *port;
}

std::vector<std::string> ServerNamesInPath(std::string_view path) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;  // a long Path must not cost a walk per element
  ForEachPathElement(path, [&names, &seen](std::string_view element) {
    std::optional<std::string> name = NameOfElement(element);
    // The set takes its own copy, so the name can still be moved into the result; insert reports
    // false for a repeat.
    if (name && seen.insert(*name).second)
      names.push_back(std::move(*name));
  });
  return names;
}

std::string ComparableHost(std::string_view host) {
  // A text with a colon that does not parse as IPv6 falls through and is only lowercased.
  // "2001:DB8:0::1" becomes "2001:db8::1".
  if (host.find(':') != std::string_view::npos) {
    const std::string literal(host);
    in6_addr address{};
    char canonical[INET6_ADDRSTRLEN] = {};
    if (::inet_pton(AF_INET6, literal.c_str(), &address) == 1 &&
        ::inet_ntop(AF_INET6, &address, canonical, sizeof canonical) != nullptr)
      return canonical;
  }
  return Lowered(host);
}

std::string ComparableHostOfName(std::string_view name) {
  if (const std::optional<ServerEntry> entry = ParseServerEntry(name))
    return ComparableHost(entry->host);
  return ComparableHost(name);
}

void PathServerCollector::AddPath(std::string_view path) {
  if (Trimmed(path).empty())
    return;  // an article without a Path: it says nothing of the servers, nor of the head
  ++paths_;
  NoteHead(path);

  for (std::string& name : ServerNamesInPath(path)) {
    auto found = position_.find(name);
    if (found != position_.end()) {
      ++servers_[found->second].paths;
      continue;
    }
    if (servers_.size() >= kMaxServers) {
      ++names_over_limit_;
      continue;
    }
    position_.emplace(name, servers_.size());
    servers_.push_back(PathServer{std::move(name), 1});
  }
}

void PathServerCollector::NoteHead(std::string_view path) {
  // Once set, this is final: a later Path that agrees with the first cannot bring the common head
  // back.
  if (heads_differ_)
    return;
  const size_t bang = path.find('!');
  const std::string_view first = Trimmed(path.substr(0, bang));
  std::optional<std::string> head =
      bang == std::string_view::npos || first.empty() || first.front() == '.'
          ? std::nullopt
          : ServerNameInPath(first);
  // On the first Path common_head_ is still empty, so it is compared only from the second on. A
  // Path without a usable head ends the common head even when it comes first.
  if (!head || (paths_ > 1 && common_head_ != head)) {
    heads_differ_ = true;
    common_head_.reset();
    return;
  }
  common_head_ = std::move(head);
}

KnownServers::KnownServers(std::string_view root_entry,
                           const std::optional<std::string>& root_identity,
                           const std::vector<std::string>& list) {
  if (const std::optional<ServerEntry> root = ParseServerEntry(root_entry))
    root_.insert(ComparableHost(root->host));
  if (root_identity)
    root_.insert(ComparableHostOfName(*root_identity));
  for (const std::string& line : list) {
    if (const std::optional<ServerEntry> entry = ParseServerEntry(line))
      listed_.insert(ComparableHost(entry->host));
  }
}

ServerMark KnownServers::MarkOf(std::string_view name) const {
  const std::string host = ComparableHostOfName(name);
  if (root_.count(host) != 0)
    return ServerMark::kRoot;
  if (listed_.count(host) != 0)
    return ServerMark::kListed;
  return ServerMark::kNew;
}

std::string FoundNameLine(const std::string& name, ServerMark mark) {
  switch (mark) {
    case ServerMark::kRoot:
      return name + " (root server)";
    case ServerMark::kListed:
      return name + " (in the list)";
    case ServerMark::kNew:
      break;
  }
  return name;
}

}  // namespace orvandel
