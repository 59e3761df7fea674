// What a line of the server list names: the host to connect to, the port, and whether the
// conversation runs inside TLS. The entry itself is never rewritten (the list, its duplicate
// test and its file keep it as written); this is only how it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvandel {

inline constexpr uint16_t kNntpPort = 119;   // plain NNTP
inline constexpr uint16_t kNntpsPort = 563;  // NNTP inside TLS from the first byte

struct ServerEntry {
  std::string host;           // name or address to look up: no brackets, an IPv6 zone as "%zone"
  uint16_t port = kNntpPort;  // 1 to 65535
  bool tls = false;           // implicit TLS: the handshake comes before the greeting

  friend bool operator==(const ServerEntry&, const ServerEntry&) = default;
};

// Reads one server entry. The forms, with TLS whenever the port is 563:
//   host, host:port                      plain, plain_port (119) unless given
//   [v6], [v6]:port                      an IPv6 literal in brackets
//   a bare IPv6 literal ("::1")          more than one colon: the whole entry, plain_port
//   news://AUTH, nntp://AUTH             plain, plain_port (119) unless given
//   nntps://AUTH, snews://AUTH           TLS, port 563 unless given
// where AUTH is host, host:port, [v6] or [v6]:port, optionally followed by one "/". Schemes
// match without regard to letter case; in brackets "%25" is a "%" (an IPv6 zone's, as URLs write
// it). A port is 1 to 65535 in decimal digits. Anything else is not an entry (nullopt): an empty
// host, a port out of range or empty, junk after the bracket, a path, or a host holding a byte no
// host name holds (CouldNameAHost). An entry that was already scanned (a bare name or address, or a
// literal with more than one colon) reads as itself on port 119 without TLS.
//
// `plain_port` is the port of a plain entry that names none (the program's NNTP port, which
// tests point at a fake server); the newsreader's address of an entry is built from what the
// entry itself says, so read it with the default for that.
std::optional<ServerEntry> ParseServerEntry(std::string_view entry,
                                            uint16_t plain_port = kNntpPort);

}  // namespace orvandel
