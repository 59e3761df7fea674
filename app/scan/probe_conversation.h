// The probe's conversation (app/scan/probe.h) as a coroutine on the conversation engine's
// loops: the same commands on the wire, the same outcomes, the same row and speed figure as
// ProbeServer, over an AsyncLineConnection. The server time-out bounds the connection attempt
// as it bounds every read (0 or less: the attempt waits as long as the system lets it), and the
// listing's lines after its status line are counted, not kept.
#pragma once

#include "app/net/asio_setup.h"  // before any Asio header

#include <asio/awaitable.hpp>

#include <functional>

#include "app/net/async_line_connection.h"
#include "app/scan/probe.h"

namespace orvandel {

// Holds the conversation with `request.host` over `connection`, which must be fresh; `halted`
// is asked once, right after the connection is made. The connection is closed on return.
// REQUIRES: on the connection's loop; `request.groups` outlives the coroutine.
asio::awaitable<ProbeResult> ProbeOn(AsyncLineConnection& connection, const ProbeRequest& request,
                                     std::function<bool()> halted);

}  // namespace orvandel
