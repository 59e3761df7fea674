// The discovery's conversation with one server as a coroutine on the conversation engine's
// loops, over an AsyncLineConnection; its listener and bounds: app/groups/discovery_conversation.h.
// Every failure (no connection, a greeting other than 200 or 201, a failed help text, an
// unreadable date, a start day or date width no request can name, a blank listing line, a failed
// read, a status line over the connection's limit of status lines, a help text or a listing far
// longer than any server's) ends it quietly; the names listed before stay listed. The reply to
// NEWGROUPS is not checked: the listing is known only by its dot line. Inside TLS (where the
// server entry says so) the handshake comes right after the read time-out is set, within that
// time-out, and a certificate that does not verify fails nothing.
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
// is asked for the read time-out once connected, for the days back once the server's date is
// known, before each help line whether to go on, and with each name listed. The connection is
// closed on return.
// REQUIRES: on the connection's loop; `server` and `listener` outlive the coroutine. (Taken by
// reference: GCC 12 copies a coroutine's parameter of class type made from a braced temporary
// byte by byte, so its strings would free what they do not own.)
asio::awaitable<void> AskForNewGroupsOn(AsyncLineConnection& connection, const ServerEntry& server,
                                        int64_t connect_timeout_ms, DiscoveryListener& listener);

}  // namespace orvandel
