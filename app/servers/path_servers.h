// The servers an article's Path header names. Every news server an article passes through puts
// its name in front of the Path ("news.example.net!feeder.example.org!not-for-mail"), so the
// Paths of a group's articles name the servers that carry it. Pure: no window, no network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvandel {

// The server names one Path offers, each once, in the order they stand, letter case folded to
// lower case. The Path is split at "!" and each element trimmed of blanks, tabs and line ends
// (a Path may be folded). Dropped:
//   - the last element: the tail entry ("not-for-mail", or the poster's name), never a server;
//   - empty elements: the "!!" marker of a verified peer;
//   - diagnostics ".KEYWORD" or ".KEYWORD.identity": ".POSTED" (its identity is the poster's
//     client); of ".SEEN.x" and ".MISMATCH.x", x is the peer the article came from and is kept
//     when it is a valid server name; other keywords give nothing;
//   - what is not a valid server name (ServerNameInPath): bare words without a dot ("POSTED",
//     "news", "localhost"), names and addresses that never name a reachable server, anything
//     else.
// Each name returned is an entry the server list reads as the server it names: a name without a
// port as itself on port 119 without TLS, one with a port on that port (TLS on 563).
std::vector<std::string> ServerNamesInPath(std::string_view path);

// The server name one Path element stands for, or nothing when it is no valid one. The element
// is a host, host:port, [IPv6] or [IPv6]:port, or a bare IPv6 literal (more than one colon); the
// host is
//   - a host name of at least two labels (a dot between them), each of 1 to 63 letters, digits
//     and "-", not beginning or ending with "-", at most 253 bytes, the last label not all
//     digits, not under "localhost" or "invalid" (RFC 6761); one trailing dot (the root's) is
//     left out, as the name is the same; folded to lower case;
//   - an IPv4 literal in four decimal parts without leading zeros, not in a range that never
//     names another site's server: 0/8, 10/8, 100.64/10, 127/8, 169.254/16, 172.16/12,
//     192.168/16, 224/4 (multicast), 240/4 (reserved, broadcast) and the documentation ranges
//     192.0.2/24, 198.51.100/24 and 203.0.113/24;
//   - an IPv6 literal, not unspecified, loopback, link-local (fe80::/10), unique-local
//     (fc00::/7), multicast (ff00::/8), documentation (2001:db8::/32) or an IPv4 address of the
//     ranges above written in IPv6; written in its canonical form (RFC 5952: lower case, "::" for
//     the longest zero run), in brackets only when a port follows.
// A port is 1 to 65535 in decimal digits, written without leading zeros.
std::optional<std::string> ServerNameInPath(std::string_view element);

// A host as the server list names it (the host part of an entry), in the form ServerNamesInPath
// gives names: letter case folded, an IPv6 literal canonical. Anything else passes unchanged
// but for its case.
std::string ComparableHost(std::string_view host);

// The host a name of ServerNamesInPath's stands for, in ComparableHost's form: without its port
// and brackets.
std::string ComparableHostOfName(std::string_view name);

// One server name found, and in how many of the Paths added it stood.
struct PathServer {
  std::string name;
  int32_t paths = 0;
};

// The server names of many Paths, each once, in the order first found. Not thread-safe.
class PathServerCollector {
 public:
  // The most names kept: a hostile server could otherwise fill memory with made-up names (a
  // Path may be a mebibyte long, each article's different). Names beyond are counted only.
  static constexpr size_t kMaxServers = 100000;

  PathServerCollector() = default;
  PathServerCollector(const PathServerCollector&) = delete;
  PathServerCollector& operator=(const PathServerCollector&) = delete;

  // Adds the names of one article's Path (ServerNamesInPath). An empty Path, or one of blanks
  // only, is an article without a Path and adds nothing.
  void AddPath(std::string_view path);

  // Every name found, in the order first found. Valid until the next AddPath.
  const std::vector<PathServer>& servers() const { return servers_; }
  // Paths added so far, empty ones not counted.
  int32_t paths() const { return paths_; }
  // New names seen after kMaxServers were kept, and so not kept (repeats counted again).
  int64_t names_over_limit() const { return names_over_limit_; }
  // The name that heads every Path added so far: the name of the server the articles were read
  // from, which puts itself in front of every Path it stores. Nothing when no Path was added,
  // or when two Paths begin differently or a Path begins with something else than a server name.
  // An empty Path (blanks only: HDR's answer for an article without one) counts as no Path.
  const std::optional<std::string>& common_head() const { return common_head_; }

 private:
  // Keeps the common head up to date with the first element of `path`.
  void NoteHead(std::string_view path);

  std::vector<PathServer> servers_;                   // names in the order first found
  std::unordered_map<std::string, size_t> position_;  // name -> its index in servers_
  int32_t paths_ = 0;                                 // Paths added
  int64_t names_over_limit_ = 0;                      // names not kept for the limit
  std::optional<std::string> common_head_;            // see common_head()
  bool heads_differ_ = false;  // two Paths began differently: there is no common head
};

// What a found name is to the user: new, the server the Paths were read from, or one the server
// list already names.
enum class ServerMark {
  kNew,
  kRoot,    // the root server itself (also when the list holds it)
  kListed,  // an entry of the server list names the same host, on whatever port or form
};

// The hosts a found name is compared with. Built once per look at the list.
class KnownServers {
 public:
  // `root_entry`: the server entry the Paths were read from, as the user wrote it;
  // `root_identity`: the name that root puts in Paths (PathServerCollector::common_head), if
  // known; `list`: the server list's lines, as written. Lines that are no server entry name
  // nothing.
  KnownServers(std::string_view root_entry, const std::optional<std::string>& root_identity,
               const std::vector<std::string>& list);
  KnownServers(const KnownServers&) = delete;
  KnownServers& operator=(const KnownServers&) = delete;

  // How `name` (one of ServerNamesInPath's) stands.
  ServerMark MarkOf(std::string_view name) const;

 private:
  std::unordered_set<std::string> root_;    // the root's host and Path identity, comparable
  std::unordered_set<std::string> listed_;  // the hosts of the list's entries, comparable
};

// A found name as the finder lists it: the name, then " (root server)" or " (in the list)" for
// those marks.
std::string FoundNameLine(const std::string& name, ServerMark mark);

}  // namespace orvandel
