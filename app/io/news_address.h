// The addresses handed to the newsreader for a server and for one of its newsgroups: news URLs
// for plain servers, snews URLs for servers spoken to inside TLS.
#pragma once

#include <string>
#include <string_view>

#include "app/io/server_entry.h"

namespace orvandel {

// "news://host" for a plain server on port 119 — for an entry read from a bare host name that
// is "news://" and the entry, byte for byte — "news://host:port" on any other port, and
// "snews://host:port" for a TLS server, its port always written (563 too). An IPv6 literal goes
// in brackets with its zone's "%" written "%25". No "/" at the end.
std::string NewsServerAddress(const ServerEntry& server);

// NewsServerAddress(server), "/" and `group` as given.
std::string NewsGroupAddress(const ServerEntry& server, std::string_view group);

}  // namespace orvandel
