// The probe's conversation (app/scan/probe.h) as a coroutine on the conversation engine's
// loops, over an AsyncLineConnection. With `learn_facts` off it holds the row's conversation:
// the greeting, one GROUP per wanted newsgroup and up to kListingLines lines of LIST (no QUIT),
// which give the outcome, the row and the speed figure. With it on (the product's probe) it asks
// for the server's facts too, within the same read time-out: CAPABILITIES first (and MODE
// READER with CAPABILITIES again for a server in transit mode), a login where the request gives
// one and the server wants or offers it, and for each newsgroup its oldest article's date: HDR
// (where listed; XHDR where nothing is listed) of the article GROUP makes current, sent with
// GROUP so that both take one round trip, then, for a newsgroup with articles whose reply gave
// none, HEAD while it is selected. The row and outcome stay those of the conversation without
// them.
// The server time-out bounds the connection attempt as it bounds every read (0 or less: the
// attempt waits as long as the system lets it), and the listing's lines after its status line
// are counted, not kept. Inside TLS the handshake comes right after connecting, within the read
// time-out and ended at once by an abort; a certificate that does not verify fails nothing (the
// row's verdict says so), a failed handshake fails the probe.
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
