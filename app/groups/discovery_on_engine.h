// The discovery's conversation with one server (app/groups/discovery_conversation.h) as a
// coroutine on the conversation engine's loops: the same commands, bounds and listener calls as
// AskForNewGroups, over an AsyncLineConnection; beyond it, the connection attempt is bounded by
// the server time-out too.
#pragma once

#include "app/net/asio_setup.h"  // before any Asio header

#include <asio/awaitable.hpp>

#include <cstdint>

#include "app/groups/discovery_conversation.h"
#include "app/io/server_entry.h"
#include "app/net/async_line_connection.h"

namespace orvandel {

// Holds the conversation with `server` over `connection`, which must be fresh; the attempt
// waits `connect_timeout_ms` at most (0 or less: as long as the system lets it). The listener
// is asked what AskForNewGroups asks it, when it asks. The connection is closed on return.
// REQUIRES: on the connection's loop; `server` and `listener` outlive the coroutine. (Taken by
// reference: GCC 12 copies a coroutine's parameter of class type made from a braced temporary
// byte by byte, so its strings would free what they do not own.)
asio::awaitable<void> AskForNewGroupsOn(AsyncLineConnection& connection, const ServerEntry& server,
                                        int64_t connect_timeout_ms, DiscoveryListener& listener);

}  // namespace orvandel
