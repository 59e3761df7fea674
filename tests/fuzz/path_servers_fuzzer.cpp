// libFuzzer target: the server names of a Path header. Its first line is taken as the root
// server's entry, the rest as the Path. Every name is settled (the rule gives it back as
// itself), lower case, an entry the server list reads as itself on port 119 (or, when it writes
// a port, as its host on that port), given once; the collection of it keeps the same names; and
// a name put in the list is marked as known.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/io/host_name.h"
#include "app/io/server_entry.h"
#include "app/servers/path_servers.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orvandel::fuzz::Check;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  const std::string_view root = input.substr(0, line_end);
  const std::string_view path =
      line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);

  const std::vector<std::string> names = orvandel::ServerNamesInPath(path);
  std::unordered_set<std::string> distinct;
  for (const std::string& name : names) {
    Check(distinct.insert(name).second, "a name given twice");
    Check(orvandel::ServerNameInPath(name) == name, "a name the rule does not give back");
    const std::optional<orvandel::ServerEntry> entry = orvandel::ParseServerEntry(name);
    Check(entry.has_value(), "a name the server list does not read");
    if (!entry)
      continue;
    Check(orvandel::CouldNameAHost(entry->host), "a name no lookup may be given");
    // Without a port written the name is the host, on port 119 in plain NNTP; with one, the
    // name is the host (in brackets when IPv6) and that port, with the list's TLS rule.
    const auto colons = std::count(name.begin(), name.end(), ':');
    if (name.front() != '[' && colons != 1) {
      Check(*entry == orvandel::ServerEntry{name, orvandel::kNntpPort, false},
            "a name the server list reads as another server");
    } else {
      const bool ipv6 = entry->host.find(':') != std::string::npos;
      Check(name ==
                (ipv6 ? "[" + entry->host + "]" : entry->host) + ":" + std::to_string(entry->port),
            "a name with a port the server list reads as another server");
      Check(entry->tls == (entry->port == orvandel::kNntpsPort), "a name read with another TLS");
    }
    for (const char c : name)
      Check(!(c >= 'A' && c <= 'Z'), "a name in capitals");
    Check(orvandel::ComparableHost(entry->host) == entry->host, "a name not in comparable form");
  }

  orvandel::PathServerCollector collector;
  collector.AddPath(path);
  collector.AddPath(path);
  Check(collector.servers().size() == names.size(), "the collection differs from the rule");
  for (size_t i = 0; i < names.size(); ++i) {
    Check(collector.servers()[i].name == names[i], "the collection's order differs");
    Check(collector.servers()[i].paths == 2, "a name not counted in each Path");
  }
  if (collector.common_head())
    Check(orvandel::ServerNameInPath(*collector.common_head()) == *collector.common_head(),
          "a head that is no server name");

  const orvandel::KnownServers known(root, collector.common_head(), names);
  for (const std::string& name : names)
    Check(known.MarkOf(name) != orvandel::ServerMark::kNew, "a listed name marked new");
  return 0;
}
