// The name a server is kept under in the history and the banned list: its host in the form the
// article finder compares with the server list ("in the list"), so that case, port and URL form
// of an entry make no difference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvandel {

std::string HistoryKeyOf(std::string_view entry);

// The name one server's scans are kept under: its host's key (HistoryKeyOf) and its port,
// "host/port", since two servers of one host (plain and TLS, say) have histories of their own.
// Empty when the entry names no host. A host holds no "/", so the host is all before the last.
std::string ServerHistoryKey(std::string_view entry, uint16_t port);

// The host's key of a ServerHistoryKey (a key without "/" is its own host).
std::string_view HostOfServerHistoryKey(std::string_view key);

}  // namespace orvandel
