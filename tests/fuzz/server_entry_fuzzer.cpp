// libFuzzer target: a line of the server list. What the entry names (a host that could be
// looked up, a port, TLS exactly when asked for or on 563), that every entry scanned before
// still names itself on 119, and that the newsreader's address of it reads back as the same
// server.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/io/host_name.h"
#include "app/io/news_address.h"
#include "app/io/server_entry.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool TlsScheme(std::string entry) {
  std::transform(entry.begin(), entry.end(), entry.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return entry.rfind("nntps://", 0) == 0 || entry.rfind("snews://", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using orvandel::fuzz::Check;
  const std::string entry(reinterpret_cast<const char*>(data), size);
  const std::optional<orvandel::ServerEntry> server = orvandel::ParseServerEntry(entry);
  if (orvandel::CouldNameAHost(entry) && std::count(entry.begin(), entry.end(), ':') != 1) {
    Check(server == orvandel::ServerEntry{entry, orvandel::kNntpPort, false},
          "an entry scanned before changed its meaning");
  }
  if (!server)
    return 0;
  Check(orvandel::CouldNameAHost(server->host), "a host no lookup may be given");
  Check(server->port != 0, "port 0");
  Check(server->tls == (server->port == orvandel::kNntpsPort || TlsScheme(entry)),
        "TLS other than by its scheme or port 563");
  const std::string address = orvandel::NewsServerAddress(*server);
  Check(orvandel::ParseServerEntry(address) == server,
        "the newsreader's address names another server");
  Check(orvandel::NewsGroupAddress(*server, "alt.test") == address + "/alt.test",
        "a group address is not the server's and the group");
  return 0;
}
